#include "platform/workspace.h"

#include "platform/service_call.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vantle::platform {

namespace {

// Asks the file manager `method` for `url`; opens `fallback` with the
// desktop's URL handler when there is no bus or the call fails.
void askFileManager(const QString& method, const QUrl& url, const QUrl& fallback) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    ServiceCall::send(ServiceBus::session, call, QCoreApplication::instance(), [fallback](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) QDesktopServices::openUrl(fallback);
    });
}

}  // namespace

void Workspace::openFolder(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    askFileManager(QStringLiteral("ShowFolders"), url, url);
}

void Workspace::showItem(const QString& path) {
    askFileManager(QStringLiteral("ShowItems"), QUrl::fromLocalFile(path),
                   QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace vantle::platform
