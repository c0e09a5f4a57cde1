#pragma once

#include "support/fake_service_host.h"

#include <QDBusConnection>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vantle::test {

// Avahi's responder as its library sees it over D-Bus, on a private system
// bus: running, and announcing only the instances the test tells it of, each
// on an interface of its own with one IPv4 address. It answers what a
// browse, a resolve and an address query call, and no more.
class AvahiStandIn {
public:
    explicit AvahiStandIn(const QString& busAddress);

    bool isRegistered() const { return m_host->isRegistered(); }
    // Announces the instance `name` of `type` at `address`:`port`, to every
    // browse of its type, under way or to come.
    void announce(const QString& name, const QString& type, const QHostAddress& address, quint16 port);
    // The library's calls so far, "Member" each, in order.
    QStringList calls();

private:
    class Service;
    friend class Service;

    struct Instance {
        QString name;
        QString type;
        QHostAddress address;
        quint16 port;
    };
    // A browse, resolve or address query the library started: the call, and
    // the object its answers come from.
    struct Lookup {
        QString path;
        QString caller;
        QString member;
        QList<QVariant> arguments;
    };

    // Called with the mutex held.
    void answer(const Lookup& lookup);
    void announceTo(const Lookup& browser, int interface);

    QMutex m_mutex;
    QList<Instance> m_instances;
    QList<Lookup> m_lookups;
    QStringList m_calls;
    std::optional<QDBusConnection> m_connection;
    std::unique_ptr<FakeServiceHost> m_host;
};

}  // namespace vantle::test
