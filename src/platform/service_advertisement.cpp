#include "platform/service_advertisement.h"

#include "platform/dns_service_ref.h"

#include <QtEndian>

#include <dns_sd.h>

namespace vantle::platform {

namespace {

void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*, const char*,
                             const char*, void* context) {
    auto* self = static_cast<ServiceAdvertisement*>(context);
    if (error == kDNSServiceErr_NoError) {
        Q_EMIT self->registered();
    } else {
        Q_EMIT self->failed(QStringLiteral("mDNS error %1").arg(error));
    }
}

}  // namespace

std::unique_ptr<ServiceAdvertisement> ServiceAdvertisement::publish(const QString& name, const QString& type,
                                                                    quint16 port, QString* error) {
    DnsServiceRef::prepareLibrary();
    std::unique_ptr<ServiceAdvertisement> advertisement(new ServiceAdvertisement);
    DNSServiceRef ref = nullptr;
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray typeBytes = type.toUtf8();
    const DNSServiceErrorType result = DNSServiceRegister(&ref, 0, kDNSServiceInterfaceIndexAny, nameBytes.constData(),
                                                          typeBytes.constData(), nullptr, nullptr, qToBigEndian(port),
                                                          0, nullptr, registerReply, advertisement.get());
    if (result != kDNSServiceErr_NoError) {
        if (error) {
            *error = DnsServiceRef::meansNoResponder(result) ? QStringLiteral("no mDNS responder (avahi-daemon)")
                                                             : QStringLiteral("mDNS error %1").arg(result);
        }
        return nullptr;
    }
    advertisement->m_ref = std::make_unique<DnsServiceRef>(ref);
    return advertisement;
}

ServiceAdvertisement::~ServiceAdvertisement() = default;

}  // namespace vantle::platform
