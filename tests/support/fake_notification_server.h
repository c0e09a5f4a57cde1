#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace vantle::test {

// The desktop's notification server (org.freedesktop.Notifications) on a
// private session bus, keeping every Notify call it receives. It answers on a
// thread of its own.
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

    bool isRegistered() const { return m_registered; }
    QList<Notification> received() const;

private:
    class Service;
    friend class Service;
    QThread m_thread;
    Service* m_service = nullptr;
    bool m_registered = false;
    mutable QMutex m_mutex;
    QList<Notification> m_received;
};

}  // namespace vantle::test
