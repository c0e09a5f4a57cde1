#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>

class QDBusVirtualObject;

namespace vantle::test {

// Hosts a fake D-Bus service on a private bus: its own connection, under the
// service's well-known name, answering on a thread of its own, so the code
// under test may block on a call from any thread, the main thread included.
class FakeServiceHost {
public:
    // `object` moves to the host's thread and is deleted with the host.
    FakeServiceHost(const QString& busAddress, const QString& serviceName, const QString& path,
                    QDBusVirtualObject* object,
                    QDBusConnection::VirtualObjectRegisterOption option = QDBusConnection::SingleNode);
    ~FakeServiceHost();
    FakeServiceHost(const FakeServiceHost&) = delete;
    FakeServiceHost& operator=(const FakeServiceHost&) = delete;

    bool isRegistered() const { return m_registered; }
    // Sends a reply from inside QDBusVirtualObject::handleMessage.
    static bool reply(const QDBusConnection& connection, const QDBusMessage& answer);

private:
    const QString m_connectionName;
    const QString m_path;
    QThread m_thread;
    QDBusVirtualObject* m_object;
    bool m_registered = false;
};

}  // namespace vantle::test
