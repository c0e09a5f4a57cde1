/*
 * Asks hostnamed for the pretty name in one blocking call and otherwise returns the kernel's host
 * name. A missing bus, an error reply and a blank name all lead to that same fallback.
 */
#include "platform/computer_name.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSysInfo>

namespace vantle::platform {

QString ComputerName::current(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
        // Holds up the calling thread; a timeout comes back as an error message, not as a
        // ReplyMessage.
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QString pretty = reply.arguments().first().value<QDBusVariant>().variant().toString().trimmed();
            if (!pretty.isEmpty()) return pretty;
        }
    }
    return QSysInfo::machineHostName();
}

}  // namespace vantle::platform
