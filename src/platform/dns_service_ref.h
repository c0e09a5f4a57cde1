#pragma once

#include <QObject>
#include <QString>

struct _DNSServiceRef_t;

namespace vantle::platform {

// One request to the mDNS responder (Avahi, through its Bonjour-compatible
// library), serviced on the thread that made it: its replies are handled
// whenever its socket has something to read. Deallocated with the object.
// Every call into the library may wait for the responder, so only the
// discovery queue (`DnsServiceRequest`) makes, services and frees these.
class DnsServiceRef : public QObject {
public:
    // Takes over `ref`, a request the library just started.
    explicit DnsServiceRef(_DNSServiceRef_t* ref, QObject* parent = nullptr);
    ~DnsServiceRef() override;

    // A library error as the log reads it.
    static QString describe(int error);
    // Quiets the library's notice that it is a compatibility layer, once.
    static void prepareLibrary();

private:
    _DNSServiceRef_t* m_ref;
    QObject* m_notifier = nullptr;
};

}  // namespace vantle::platform
