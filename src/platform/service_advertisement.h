#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantle::platform {

class DnsServiceRef;

// A service instance announced on the local network (Bonjour's register, on
// Avahi). Withdrawn when the object goes.
class ServiceAdvertisement : public QObject {
    Q_OBJECT
public:
    // Announces `name` of `type` (e.g. "_kelvas-duel._tcp") on `port`, default
    // domain, no TXT record. None, with `error` set, when no responder runs or
    // it refuses.
    static std::unique_ptr<ServiceAdvertisement> publish(const QString& name, const QString& type, quint16 port,
                                                         QString* error);
    ~ServiceAdvertisement() override;

Q_SIGNALS:
    void registered();
    // The responder gave the name up (a conflict) or went away.
    void failed(const QString& description);

private:
    ServiceAdvertisement() = default;
    std::unique_ptr<DnsServiceRef> m_ref;
};

}  // namespace vantle::platform
