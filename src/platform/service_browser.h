#pragma once

#include "platform/dns_service_request.h"

#include <QHostAddress>
#include <QString>

#include <functional>

namespace vantle::platform {

// Finds the instances of a service type on the local network (Bonjour's
// browse, resolve and address query, on Avahi, off the main thread:
// `DnsServiceRequest`) and reports each one once it has an IPv4 address and a
// port. Only the names the caller wants are looked up: in Avahi's library
// each lookup holds a thread and a connection to the responder until the
// browser ends, and anyone on the network may announce instances without end.
class ServiceBrowser : public DnsServiceRequest {
    Q_OBJECT
public:
    struct Instance {
        QString name;
        QHostAddress address;
        quint16 port = 0;
    };

    // `wanted` is asked on the discovery queue.
    ServiceBrowser(const QString& type, std::function<bool(const QString&)> wanted, QObject* parent = nullptr);

Q_SIGNALS:
    void found(const vantle::platform::ServiceBrowser::Instance& instance);
};

}  // namespace vantle::platform
