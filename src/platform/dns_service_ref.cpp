/*
 * Ties a DNS-SD request to the event loop: a notifier watches the request's socket and, when it
 * turns readable, lets the library read the reply and run the request's callback.
 */
#include "platform/dns_service_ref.h"

#include <QSocketNotifier>

#include <dns_sd.h>

#include <cstdlib>

namespace vantle::platform {

DnsServiceRef::DnsServiceRef(DNSServiceRef ref, QObject* parent) : QObject(parent), m_ref(ref) {
    const int fd = DNSServiceRefSockFD(m_ref);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError) {
            // The responder went away: stop listening to a dead socket.
            if (auto* n = qobject_cast<QSocketNotifier*>(m_notifier)) n->setEnabled(false);
        }
    });
    m_notifier = notifier;
}

DnsServiceRef::~DnsServiceRef() {
    // The notifier goes first, because freeing the request closes the socket it watches; as a mere
    // child object it would be deleted only after that.
    delete m_notifier;
    DNSServiceRefDeallocate(m_ref);
}

QString DnsServiceRef::describe(int error) {
    // What the library answers when no responder runs.
    if (error == kDNSServiceErr_Unknown) return QStringLiteral("no mDNS responder (avahi-daemon)");
    return QStringLiteral("mDNS error %1").arg(error);
}

// The final 0 keeps a value already set in the environment.
void DnsServiceRef::prepareLibrary() { setenv("AVAHI_COMPAT_NOWARN", "1", 0); }

}  // namespace vantle::platform
