/*
 * Builds a Notify call for the session bus from a banner and posts it after a delay. The delay is
 * a timer tied to the application object, so a banner still pending when that object goes away is
 * not sent.
 */
#include "platform/desktop_notifications.h"

#include "platform/service_call.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace vantle::platform {

namespace {

void notify(const DesktopNotifications::Banner& banner) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{
        // The freedesktop sound theme's name for an ordinary notice.
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("desktop-entry"), QStringLiteral("vantle")},
        {QStringLiteral("x-vantle-request-id"), banner.requestIdentifier},
    };
    // The order and types are those of the Notify signature, hence the explicit uint and int. Id 0
    // replaces no earlier notification, and -1 leaves the display time to the server.
    message << QStringLiteral("Vantle") << uint(0) << QString() << banner.title << banner.body << QStringList() << hints
            << int(-1);
    // Nobody waits for the id the server answers with.
    ServiceCall::send(ServiceBus::session, message, QCoreApplication::instance(), [](const QDBusMessage&) {});
}

}  // namespace

void DesktopNotifications::show(const Banner& banner, int delayMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QTimer::singleShot(delayMs, app, [banner] { notify(banner); });
}

}  // namespace vantle::platform
