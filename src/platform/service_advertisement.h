#pragma once

#include "platform/dns_service_request.h"

#include <QString>

namespace vantle::platform {

// A service instance announced on the local network (Bonjour's register, on
// Avahi), asked for off the main thread (`DnsServiceRequest`). Withdrawn when
// the object goes.
class ServiceAdvertisement : public DnsServiceRequest {
    Q_OBJECT
public:
    // Announces `name` of `type` (e.g. "_kelvas-duel._tcp") on `port`, default
    // domain, no TXT record.
    ServiceAdvertisement(const QString& name, const QString& type, quint16 port, QObject* parent = nullptr);

Q_SIGNALS:
    // The responder gave the name up (a conflict) or went away.
    void failed(const QString& description);
};

}  // namespace vantle::platform
