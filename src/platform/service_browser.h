#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vantle::platform {

class DnsServiceRef;

// Finds the instances of a service type on the local network (Bonjour's
// browse, resolve and address query, on Avahi) and reports each one once it
// has an IPv4 address and a port. Only the names the caller wants are looked
// up: in Avahi's library each lookup holds a thread and a connection to the
// responder until the browser ends, and anyone on the network may announce
// instances without end.
class ServiceBrowser : public QObject {
    Q_OBJECT
public:
    struct Instance {
        QString name;
        QHostAddress address;
        quint16 port = 0;
    };

    // None, with `error` set, when no responder runs.
    static std::unique_ptr<ServiceBrowser> browse(const QString& type, std::function<bool(const QString&)> wanted,
                                                  QString* error);
    ~ServiceBrowser() override;

    // The library's replies, in its callbacks.
    struct Lookup;
    static void added(ServiceBrowser* self, quint32 interface, const char* name, const char* type, const char* domain);
    static void resolved(Lookup* lookup, const char* host, quint16 port);
    static void addressed(Lookup* lookup, const void* data, quint16 length);

Q_SIGNALS:
    void found(const vantle::platform::ServiceBrowser::Instance& instance);

private:
    ServiceBrowser() = default;

    std::function<bool(const QString&)> m_wanted;
    std::unique_ptr<DnsServiceRef> m_browse;
    std::vector<std::unique_ptr<Lookup>> m_lookups;
    // Wanted instances by name and interface: one lookup each.
    QSet<QString> m_seen;
};

}  // namespace vantle::platform
