#pragma once

#include "support/fake_service_host.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace vantle::test {

// The desktop's notification server (org.freedesktop.Notifications) on a
// private session bus, keeping every Notify call it receives.
class FakeNotificationServer {
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotificationServer(const QString& busAddress);
    ~FakeNotificationServer();

    bool isRegistered() const { return m_host->isRegistered(); }
    QList<Notification> received() const;

private:
    class Service;
    friend class Service;
    mutable QMutex m_mutex;
    QList<Notification> m_received;
    std::unique_ptr<FakeServiceHost> m_host;
};

}  // namespace vantle::test
