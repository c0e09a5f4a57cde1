/*
 * Registers a service with the DNS-SD library and passes later errors to the object that asked for
 * it. The constructor hands a job to DnsServiceRequest, which returns the registration as its
 * Work; the library's callback then hops to the main thread to emit failed.
 */
#include "platform/service_advertisement.h"

#include "platform/dns_service_ref.h"
#include "platform/serial_queue.h"

#include <QPointer>
#include <QtEndian>

#include <dns_sd.h>

namespace vantle::platform {

namespace {

// Lives on the discovery queue, where the library calls back.
struct Registration final : DnsServiceRequest::Work {
    QPointer<ServiceAdvertisement> owner;
    std::unique_ptr<DnsServiceRef> ref;
};

void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*, const char*,
                             const char*, void* context) {
    if (error == kDNSServiceErr_NoError) return;
    // The guarded owner pointer is only copied here and is tested on the main thread, so an
    // advertisement deleted in the meantime is skipped.
    onMain([owner = static_cast<Registration*>(context)->owner, description = DnsServiceRef::describe(error)] {
        if (owner && owner->isTaken()) Q_EMIT owner->failed(description);
    });
}

}  // namespace

ServiceAdvertisement::ServiceAdvertisement(const QString& name, const QString& type, quint16 port, QObject* parent)
    : DnsServiceRequest(parent) {
    start([owner = QPointer<ServiceAdvertisement>(this), nameBytes = name.toUtf8(), typeBytes = type.toUtf8(),
           port](QString* error) -> std::unique_ptr<Work> {
        auto registration = std::make_unique<Registration>();
        registration->owner = owner;
        DNSServiceRef ref = nullptr;
        // The registration is the callback's context. It sits on the heap, so its address stays
        // the same when the unique_ptr is returned. The port must be in network byte order: 8080
        // is sent as the bytes 1F 90.
        const DNSServiceErrorType result = DNSServiceRegister(
            &ref, 0, kDNSServiceInterfaceIndexAny, nameBytes.constData(), typeBytes.constData(), nullptr, nullptr,
            qToBigEndian(port), 0, nullptr, registerReply, registration.get());
        if (result != kDNSServiceErr_NoError) {
            *error = DnsServiceRef::describe(result);
            return nullptr;
        }
        registration->ref = std::make_unique<DnsServiceRef>(ref);
        return registration;
    });
}

}  // namespace vantle::platform
