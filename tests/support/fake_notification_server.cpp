/*
 * Records each well-formed Notify call under a mutex and replies with an id; anything else gets an
 * UnknownMethod error. FakeServiceHost puts the service on the bus, and received() hands out a
 * copy taken under the same lock, so a test can look while calls come in.
 */
#include "support/fake_notification_server.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace vantle::test {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

class FakeNotificationServer::Service : public QDBusVirtualObject {
public:
    explicit Service(FakeNotificationServer& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList args = message.arguments();
        // A matching signature means eight arguments of the expected types, so args[0] to args[7]
        // can be read unchecked.
        if (message.member() != QLatin1String("Notify") || message.signature() != QLatin1String("susssasa{sv}i")) {
            return FakeServiceHost::reply(connection,
                                          message.createErrorReply(QDBusError::UnknownMethod, "Unknown method"));
        }
        Notification n;
        n.appName = args[0].toString();
        n.replacesId = args[1].toUInt();
        n.appIcon = args[2].toString();
        n.summary = args[3].toString();
        n.body = args[4].toString();
        n.actions = args[5].toStringList();
        // Qt delivers a map argument still packed in a QDBusArgument, hence the cast.
        n.hints = qdbus_cast<QVariantMap>(args[6].value<QDBusArgument>());
        n.expireTimeout = args[7].toInt();
        uint id = 0;
        {
            QMutexLocker lock(&m_owner.m_mutex);
            m_owner.m_received.append(n);
            // Ids start at 1 in order of arrival; a call with replacesId set is a new entry with a
            // new id too.
            id = uint(m_owner.m_received.size());
        }
        return FakeServiceHost::reply(connection, message.createReply(QVariant::fromValue(id)));
    }

private:
    FakeNotificationServer& m_owner;
};

FakeNotificationServer::FakeNotificationServer(const QString& busAddress)
    : m_host(
          std::make_unique<FakeServiceHost>(busAddress, "org.freedesktop.Notifications", kPath, new Service(*this))) {}

// m_host is declared last and so goes first, while the mutex and list its service uses still
// exist.
FakeNotificationServer::~FakeNotificationServer() = default;

QList<FakeNotificationServer::Notification> FakeNotificationServer::received() const {
    QMutexLocker lock(&m_mutex);
    return m_received;
}

}  // namespace vantle::test
