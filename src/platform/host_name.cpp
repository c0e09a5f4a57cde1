#include "platform/host_name.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSysInfo>

namespace vantle::platform {

namespace {

QString prettyHostName() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    // hostnamed may be started on demand; a name is not worth a longer wait.
    const QDBusMessage reply = QDBusConnection::systemBus().call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

}  // namespace

QString HostName::userVisible() { return choose(prettyHostName(), QSysInfo::machineHostName()); }

QString HostName::choose(const QString& pretty, const QString& kernel) {
    return pretty.trimmed().isEmpty() ? kernel.trimmed() : pretty.trimmed();
}

}  // namespace vantle::platform
