/*
 * Finds the Tidewell app and opens it, or falls back to its web page. Both isInstalled() and
 * open() ask for the desktop entry first and then walk candidatePaths() in order, so they must
 * keep the same lookup order to agree.
 */
#include "tools/tidewell_link.h"

#include "platform/application_starter.h"
#include "platform/desktop_entry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace vantle {

const QUrl& TidewellLink::webURL() {
    static const QUrl url(QStringLiteral("https://vantle.app/tidewell/"));
    return url;
}

QStringList TidewellLink::candidatePaths() {
    return {QDir::homePath() + QStringLiteral("/Applications/Tidewell.app"),
            QStringLiteral("/Applications/Tidewell.app")};
}

bool TidewellLink::isInstalled() {
    if (platform::DesktopEntry::findApplication(bundleID)) return true;
    for (const QString& path : candidatePaths()) {
        if (QFileInfo::exists(path)) return true;
    }
    return false;
}

void TidewellLink::open() {
    if (const auto entry = platform::DesktopEntry::findApplication(bundleID)) {
        platform::ApplicationStarter::start(*entry, QProcessEnvironment::systemEnvironment());
        return;
    }
    for (const QString& path : candidatePaths()) {
        const QFileInfo info(path);
        if (!info.exists()) continue;
        // A directory, such as an .app bundle, is not a file and goes to the desktop's URL handler
        // instead.
        if (info.isFile() && info.isExecutable()) {
            platform::ApplicationStarter::startProgram(path);
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
        // Only the first existing path is tried; the web page is reached when none exists.
        return;
    }
    QDesktopServices::openUrl(webURL());
}

}  // namespace vantle
