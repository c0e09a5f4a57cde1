/*
 * Asks hostnamed over D-Bus for the pretty host name and hands the caller that or the kernel's
 * name. A failed call and a blank name take the same path: both reach choose() as a text without
 * content.
 */
#include "platform/host_name.h"

#include "platform/service_call.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QSysInfo>

namespace vantle::platform {

void HostName::ask(QObject* context, std::function<void(const QString&)> answer) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    ServiceCall::send(ServiceBus::system, get, context, [answer = std::move(answer)](const QDBusMessage& reply) {
        const bool answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
        // Properties.Get wraps its value in a variant, which has to be unwrapped before the text
        // can be read.
        const QString pretty =
            answered ? qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString() : QString();
        answer(choose(pretty, QSysInfo::machineHostName()));
    });
}

QString HostName::choose(const QString& pretty, const QString& kernel) {
    // Blanks around either name are cut, so "  " counts as no pretty name.
    return pretty.trimmed().isEmpty() ? kernel.trimmed() : pretty.trimmed();
}

}  // namespace vantle::platform
