/*
 * Answers the three look-ups that lead from an interface name to an SSID: the interface gives a
 * device path, the device its access point path, and the access point its name. Both paths end in
 * the device's index, so m_devices is the only table needed. Messages are handled on m_thread
 * while tests change the devices from theirs, which is why both sides take m_mutex; the call
 * counter is atomic and includes calls answered with an error.
 */
#include "support/fake_network_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace vantle::test {

namespace {
const QString kRoot = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kDevices = kRoot + "/Devices/";
const QString kAccessPoints = kRoot + "/AccessPoint/";
}  // namespace

class FakeNetworkManager::Service : public QDBusVirtualObject {
public:
    explicit Service(FakeNetworkManager& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        ++m_owner.m_calls;
        QMutexLocker lock(&m_owner.m_mutex);
        const QString path = message.path();
        const QVariantList args = message.arguments();
        if (path == kRoot && message.member() == QLatin1String("GetDeviceByIpIface") && args.size() == 1) {
            const auto device = m_owner.m_devices.constFind(args[0].toString());
            if (device == m_owner.m_devices.cend()) {
                return reply(connection, message.createErrorReply("org.freedesktop.NetworkManager.UnknownDevice",
                                                                  "No such device"));
            }
            return reply(
                connection,
                message.createReply(QVariant::fromValue(QDBusObjectPath(kDevices + QString::number(device->index)))));
        }
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get") || args.size() != 2) {
            return reply(connection, message.createErrorReply(QDBusError::UnknownMethod, "Unknown method"));
        }
        // The path and the property name in args[1] pick the answer; the interface in args[0] is
        // not looked at.
        for (const Device& device : std::as_const(m_owner.m_devices)) {
            const QString index = QString::number(device.index);
            if (path == kDevices + index && args[1].toString() == QLatin1String("ActiveAccessPoint")) {
                const QString accessPoint = device.joined ? kAccessPoints + index : QStringLiteral("/");
                return reply(connection, message.createReply(QVariant::fromValue(
                                             QDBusVariant(QVariant::fromValue(QDBusObjectPath(accessPoint))))));
            }
            // Once a device is not joined, its old access point path falls through to the error
            // below, even though its ssid is kept.
            if (device.joined && path == kAccessPoints + index && args[1].toString() == QLatin1String("Ssid")) {
                // A QByteArray travels as a byte array, so a name that isn't valid UTF-8 arrives
                // unchanged.
                return reply(connection, message.createReply(QVariant::fromValue(QDBusVariant(device.ssid))));
            }
        }
        return reply(connection, message.createErrorReply(QDBusError::UnknownProperty, "Unknown property"));
    }

private:
    static bool reply(const QDBusConnection& connection, const QDBusMessage& answer) {
        QDBusConnection(connection).send(answer);
        // True tells Qt that the message is dealt with, error replies included, so it sends none
        // of its own.
        return true;
    }
    FakeNetworkManager& m_owner;
};

FakeNetworkManager::FakeNetworkManager(const QString& busAddress) {
    m_thread.setObjectName("fake-network-manager");
    m_thread.start();
    m_service = new Service(*this);
    // The fixed connection name allows one instance at a time in a process.
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, "fake-network-manager");
    // Registered while still on this thread: registration gives the object a child.
    m_registered = connection.isConnected() &&
                   connection.registerVirtualObject(kRoot, m_service, QDBusConnection::SubPath) &&
                   connection.registerService("org.freedesktop.NetworkManager");
    m_service->moveToThread(&m_thread);
}

FakeNetworkManager::~FakeNetworkManager() {
    {
        QDBusConnection connection("fake-network-manager");
        connection.unregisterObject(kRoot, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus("fake-network-manager");
    // With the thread ended, no handleMessage can be running when the service is deleted.
    m_thread.quit();
    m_thread.wait();
    delete m_service;
}

void FakeNetworkManager::setJoined(const QString& interfaceName, const QByteArray& ssid) {
    QMutexLocker lock(&m_mutex);
    Device& device = m_devices[interfaceName];
    // operator[] has already inserted a new device, so the size counts it: the first gets 1, the
    // second 2. Nothing is removed, so indexes stay unique, and 0 marks a device without one.
    if (device.index == 0) device.index = static_cast<int>(m_devices.size());
    device.joined = true;
    device.ssid = ssid;
}

void FakeNetworkManager::setNotJoined(const QString& interfaceName) {
    QMutexLocker lock(&m_mutex);
    Device& device = m_devices[interfaceName];
    if (device.index == 0) device.index = static_cast<int>(m_devices.size());
    device.joined = false;
}

}  // namespace vantle::test
