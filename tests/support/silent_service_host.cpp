/*
 * Registers an object that counts method calls and sends no reply to them. The counter is shared
 * between the host and the object.
 */
#include "support/silent_service_host.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace vantle::test {

namespace {

class SilentObject : public QDBusVirtualObject {
public:
    explicit SilentObject(std::shared_ptr<std::atomic<int>> calls) : m_calls(std::move(calls)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.type() == QDBusMessage::MethodCallMessage) ++*m_calls;
        // True tells Qt the message was handled, so it sends no error reply of its own.
        return true;
    }

private:
    std::shared_ptr<std::atomic<int>> m_calls;
};

}  // namespace

SilentServiceHost::SilentServiceHost(const QString& busAddress, const QString& serviceName)
    : m_host(busAddress, serviceName, QStringLiteral("/"), new SilentObject(m_calls), QDBusConnection::SubPath) {}

}  // namespace vantle::test
