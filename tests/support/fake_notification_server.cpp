#include "support/fake_notification_server.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace vantle::test {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnectionName = QStringLiteral("fake-notification-server");
}  // namespace

class FakeNotificationServer::Service : public QDBusVirtualObject {
public:
    explicit Service(FakeNotificationServer& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList args = message.arguments();
        if (message.member() != QLatin1String("Notify") || message.signature() != QLatin1String("susssasa{sv}i")) {
            QDBusConnection(connection).send(message.createErrorReply(QDBusError::UnknownMethod, "Unknown method"));
            return true;
        }
        Notification n;
        n.appName = args[0].toString();
        n.replacesId = args[1].toUInt();
        n.appIcon = args[2].toString();
        n.summary = args[3].toString();
        n.body = args[4].toString();
        n.actions = args[5].toStringList();
        n.hints = qdbus_cast<QVariantMap>(args[6].value<QDBusArgument>());
        n.expireTimeout = args[7].toInt();
        uint id = 0;
        {
            QMutexLocker lock(&m_owner.m_mutex);
            m_owner.m_received.append(n);
            id = uint(m_owner.m_received.size());
        }
        QDBusConnection(connection).send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

private:
    FakeNotificationServer& m_owner;
};

FakeNotificationServer::FakeNotificationServer(const QString& busAddress) {
    m_thread.setObjectName(kConnectionName);
    m_thread.start();
    m_service = new Service(*this);
    m_service->moveToThread(&m_thread);
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, kConnectionName);
    m_registered = connection.isConnected() && connection.registerVirtualObject(kPath, m_service) &&
                   connection.registerService("org.freedesktop.Notifications");
}

FakeNotificationServer::~FakeNotificationServer() {
    {
        QDBusConnection connection(kConnectionName);
        connection.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    m_thread.quit();
    m_thread.wait();
    delete m_service;
}

QList<FakeNotificationServer::Notification> FakeNotificationServer::received() const {
    QMutexLocker lock(&m_mutex);
    return m_received;
}

}  // namespace vantle::test
