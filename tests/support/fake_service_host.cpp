/*
 * Puts a virtual D-Bus object on a named connection and has a worker thread answer for it. The
 * constructor exports the object, moves it to the thread and only then claims the service name, so
 * a client that sees the name finds the object in place. The destructor stops the thread before it
 * deletes the object.
 */
#include "support/fake_service_host.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace vantle::test {

FakeServiceHost::FakeServiceHost(const QString& busAddress, const QString& serviceName, const QString& path,
                                 QDBusVirtualObject* object, QDBusConnection::VirtualObjectRegisterOption option)
    : m_connectionName("fake-" + serviceName), m_path(path), m_object(object) {
    m_thread.setObjectName(m_connectionName);
    m_thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // Registered before it moves: the registration gives the object a child, which must move with it.
    const bool registered = connection.isConnected() && connection.registerVirtualObject(path, m_object, option);
    m_object->moveToThread(&m_thread);
    m_registered = registered && connection.registerService(serviceName);
}

FakeServiceHost::~FakeServiceHost() {
    {
        // The inner scope drops this handle before the connection is closed by name.
        QDBusConnection connection(m_connectionName);
        connection.unregisterObject(m_path, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    // The thread has ended, so no handler can still be running in the object.
    delete m_object;
}

bool FakeServiceHost::reply(const QDBusConnection& connection, const QDBusMessage& answer) {
    QDBusConnection(connection).send(answer);
    return true;
}

}  // namespace vantle::test
