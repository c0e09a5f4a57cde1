/*
 * Turns DNS-SD announcements into instances with an address and a port through a chain of three
 * library calls. browseReply starts a resolve for each new wanted name, resolveReply keeps the
 * port and asks for the host's IPv4 address, and queryReply posts the finished instance to the
 * main thread. A Browse owns its Lookups, and raw pointers to both serve as callback contexts, so
 * they must stay in place while their requests run.
 */
#include "platform/service_browser.h"

#include "platform/dns_service_ref.h"
#include "platform/serial_queue.h"

#include <QPointer>
#include <QSet>
#include <QtEndian>

#include <dns_sd.h>

#include <vector>

namespace vantle::platform {

namespace {

struct Browse;

// The resolve and then the address query of one instance.
struct Lookup {
    // Not owning: the Browse holds this lookup in its list and so outlives it.
    Browse* browse;
    QString name;
    quint32 interface;
    quint16 port = 0;
    std::unique_ptr<DnsServiceRef> resolve;
    std::unique_ptr<DnsServiceRef> query;
    // A host may have several addresses; the first one is reported and the others are ignored.
    bool reported = false;
};

// Lives on the discovery queue, where the library calls back.
struct Browse final : DnsServiceRequest::Work {
    QPointer<ServiceBrowser> owner;
    std::function<bool(const QString&)> wanted;
    // Members are destroyed in reverse order, so standing before the lookups makes this go after
    // them.
    std::unique_ptr<DnsServiceRef> ref;
    // Freed before the browse.
    std::vector<std::unique_ptr<Lookup>> lookups;
    // Wanted instances by name and interface: one lookup each.
    QSet<QString> seen;
};

void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*,
                          uint16_t type, uint16_t, uint16_t length, const void* data, uint32_t, void* context) {
    if (error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd) || type != kDNSServiceType_A) return;
    auto* lookup = static_cast<Lookup*>(context);
    if (lookup->reported || length != 4) return;
    lookup->reported = true;
    ServiceBrowser::Instance instance;
    instance.name = lookup->name;
    // The record holds four bytes in network order: C0 A8 01 05 becomes 0xC0A80105, which is
    // 192.168.1.5.
    instance.address = QHostAddress(qFromBigEndian<quint32>(data));
    instance.port = lookup->port;
    onMain([owner = lookup->browse->owner, instance] {
        if (owner && owner->isTaken()) Q_EMIT owner->found(instance);
    });
}

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                            const char* host, uint16_t port, uint16_t, const unsigned char*, void* context) {
    auto* lookup = static_cast<Lookup*>(context);
    // A resolve can answer more than once. Once an address query is running, later answers are
    // dropped, so the port stays the one that belongs to that query.
    if (error != kDNSServiceErr_NoError || lookup->query) return;
    lookup->port = qFromBigEndian(port);
    DNSServiceRef ref = nullptr;
    // Asks only on the interface where the instance was seen, as the host name may mean nothing on
    // another.
    if (DNSServiceQueryRecord(&ref, 0, lookup->interface, host, kDNSServiceType_A, kDNSServiceClass_IN, queryReply,
                              lookup) != kDNSServiceErr_NoError) {
        return;
    }
    lookup->query = std::make_unique<DnsServiceRef>(ref);
}

void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interface, DNSServiceErrorType error,
                           const char* name, const char* type, const char* domain, void* context) {
    // Removals are ignored and keys stay in the seen set, so an instance that leaves and comes
    // back is not looked up again by this browser.
    if (error != kDNSServiceErr_NoError || !(flags & kDNSServiceFlagsAdd)) return;
    auto* browse = static_cast<Browse*>(context);
    const QString instance = QString::fromUtf8(name);
    if (!browse->wanted(instance)) return;
    // One lookup per instance and interface.
    const QString key = instance + QLatin1Char('/') + QString::number(interface);
    // A name seen on interfaces 2 and 3 gives the keys "name/2" and "name/3", so it gets two
    // lookups and may be reported twice.
    if (browse->seen.contains(key)) return;
    browse->seen.insert(key);
    auto lookup = std::make_unique<Lookup>();
    lookup->browse = browse;
    lookup->name = instance;
    lookup->interface = interface;
    DNSServiceRef ref = nullptr;
    if (DNSServiceResolve(&ref, 0, interface, name, type, domain, resolveReply, lookup.get()) !=
        kDNSServiceErr_NoError) {
        return;
    }
    lookup->resolve = std::make_unique<DnsServiceRef>(ref);
    // Only the unique_ptr moves when the vector grows; the Lookup keeps the address the library
    // was given.
    browse->lookups.push_back(std::move(lookup));
}

}  // namespace

ServiceBrowser::ServiceBrowser(const QString& type, std::function<bool(const QString&)> wanted, QObject* parent)
    : DnsServiceRequest(parent) {
    start([owner = QPointer<ServiceBrowser>(this), typeBytes = type.toUtf8(),
           wanted = std::move(wanted)](QString* error) -> std::unique_ptr<Work> {
        auto browse = std::make_unique<Browse>();
        browse->owner = owner;
        browse->wanted = wanted;
        DNSServiceRef ref = nullptr;
        // The browse object is passed as the callback context before the handle exists; it moves
        // into the returned Work without changing its address.
        const DNSServiceErrorType result = DNSServiceBrowse(&ref, 0, kDNSServiceInterfaceIndexAny,
                                                            typeBytes.constData(), nullptr, browseReply, browse.get());
        if (result != kDNSServiceErr_NoError) {
            *error = DnsServiceRef::describe(result);
            return nullptr;
        }
        browse->ref = std::make_unique<DnsServiceRef>(ref);
        return browse;
    });
}

}  // namespace vantle::platform
