#include "platform/service_browser.h"

#include "platform/dns_service_ref.h"

#include <QTimer>
#include <QtEndian>

#include <dns_sd.h>

namespace vantle::platform {

// The resolve and then the address query of one instance.
struct ServiceBrowser::Lookup {
    ServiceBrowser* browser;
    QString name;
    quint32 interface;
    quint16 port = 0;
    std::unique_ptr<DnsServiceRef> resolve;
    std::unique_ptr<DnsServiceRef> query;
    bool reported = false;
};

namespace {

void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interface, DNSServiceErrorType error,
                           const char* name, const char* type, const char* domain, void* context);
void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                            const char* host, uint16_t port, uint16_t, const unsigned char*, void* context);
void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*,
                          uint16_t type, uint16_t, uint16_t length, const void* data, uint32_t, void* context);

}  // namespace

std::unique_ptr<ServiceBrowser> ServiceBrowser::browse(const QString& type, std::function<bool(const QString&)> wanted,
                                                       QString* error) {
    DnsServiceRef::prepareLibrary();
    std::unique_ptr<ServiceBrowser> browser(new ServiceBrowser);
    browser->m_wanted = std::move(wanted);
    DNSServiceRef ref = nullptr;
    const QByteArray typeBytes = type.toUtf8();
    const DNSServiceErrorType result = DNSServiceBrowse(&ref, 0, kDNSServiceInterfaceIndexAny, typeBytes.constData(),
                                                        nullptr, browseReply, browser.get());
    if (result != kDNSServiceErr_NoError) {
        if (error) {
            *error = DnsServiceRef::meansNoResponder(result) ? QStringLiteral("no mDNS responder (avahi-daemon)")
                                                             : QStringLiteral("mDNS error %1").arg(result);
        }
        return nullptr;
    }
    browser->m_browse = std::make_unique<DnsServiceRef>(ref);
    return browser;
}

ServiceBrowser::~ServiceBrowser() {
    m_lookups.clear();
    m_browse.reset();
}

void ServiceBrowser::added(ServiceBrowser* self, quint32 interface, const char* name, const char* type,
                           const char* domain) {
    const QString instance = QString::fromUtf8(name);
    if (!self->m_wanted(instance)) return;
    // One lookup per instance and interface.
    const QString key = instance + QLatin1Char('/') + QString::number(interface);
    if (self->m_seen.contains(key)) return;
    self->m_seen.insert(key);
    auto lookup = std::make_unique<Lookup>();
    lookup->browser = self;
    lookup->name = instance;
    lookup->interface = interface;
    DNSServiceRef ref = nullptr;
    if (DNSServiceResolve(&ref, 0, interface, name, type, domain, resolveReply, lookup.get()) !=
        kDNSServiceErr_NoError) {
        return;
    }
    lookup->resolve = std::make_unique<DnsServiceRef>(ref);
    self->m_lookups.push_back(std::move(lookup));
}

void ServiceBrowser::resolved(Lookup* lookup, const char* host, quint16 port) {
    if (lookup->query) return;
    lookup->port = port;
    DNSServiceRef ref = nullptr;
    if (DNSServiceQueryRecord(&ref, 0, lookup->interface, host, kDNSServiceType_A, kDNSServiceClass_IN, queryReply,
                              lookup) != kDNSServiceErr_NoError) {
        return;
    }
    lookup->query = std::make_unique<DnsServiceRef>(ref);
}

void ServiceBrowser::addressed(Lookup* lookup, const void* data, quint16 length) {
    if (lookup->reported || length != 4) return;
    lookup->reported = true;
    Instance instance;
    instance.name = lookup->name;
    instance.address = QHostAddress(qFromBigEndian<quint32>(data));
    instance.port = lookup->port;
    // Reported from the main loop, not from inside the library's callback, so
    // a receiver may delete the browser.
    ServiceBrowser* browser = lookup->browser;
    QTimer::singleShot(0, browser, [browser, instance] { Q_EMIT browser->found(instance); });
}

namespace {

void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interface, DNSServiceErrorType error,
                           const char* name, const char* type, const char* domain, void* context) {
    if (error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd)) return;
    ServiceBrowser::added(static_cast<ServiceBrowser*>(context), interface, name, type, domain);
}

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                            const char* host, uint16_t port, uint16_t, const unsigned char*, void* context) {
    if (error != kDNSServiceErr_NoError) return;
    ServiceBrowser::resolved(static_cast<ServiceBrowser::Lookup*>(context), host, qFromBigEndian(port));
}

void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*,
                          uint16_t type, uint16_t, uint16_t length, const void* data, uint32_t, void* context) {
    if (error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd) || type != kDNSServiceType_A) return;
    ServiceBrowser::addressed(static_cast<ServiceBrowser::Lookup*>(context), data, length);
}

}  // namespace

}  // namespace vantle::platform
