#include "platform/workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vantle::platform {

namespace {

// Asks the file manager `method` for `url`; opens `fallback` with the
// desktop's URL handler when there is no bus or the call fails.
void askFileManager(const QString& method, const QUrl& url, const QUrl& fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(fallback);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the UI.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallback] {
        if (watcher->isError()) QDesktopServices::openUrl(fallback);
        watcher->deleteLater();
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
