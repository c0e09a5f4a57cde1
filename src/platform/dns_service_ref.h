#pragma once

#include <QObject>

#include <functional>
#include <memory>

struct _DNSServiceRef_t;

namespace vantle::platform {

// One request to the mDNS responder (Avahi, through its Bonjour-compatible
// library), serviced on the main loop: its replies are handled whenever its
// socket has something to read. Deallocated with the object.
class DnsServiceRef : public QObject {
public:
    // Takes over `ref`, a request the library just started.
    explicit DnsServiceRef(_DNSServiceRef_t* ref, QObject* parent = nullptr);
    ~DnsServiceRef() override;

    // The error the library reports when no responder answers.
    static bool meansNoResponder(int error);
    // Quiets the library's notice that it is a compatibility layer, once.
    static void prepareLibrary();

private:
    _DNSServiceRef_t* m_ref;
    QObject* m_notifier = nullptr;
};

}  // namespace vantle::platform
