/*
 * Derives the program's folders from the path Qt reports for the running executable, checking on
 * disk that the data folder exists.
 */
#include "platform/main_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vantle::platform {

QString MainBundle::bundlePath() {
    QDir folder(QCoreApplication::applicationDirPath());
    // From "/usr/bin" this gives "/usr", and so "/usr/share/vantle" for the data; from "/opt/app"
    // the folder itself is the prefix.
    if (folder.dirName() == QLatin1String("bin") && folder.cdUp()) return folder.absolutePath();
    return QCoreApplication::applicationDirPath();
}

std::optional<QString> MainBundle::executablePath() {
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> MainBundle::resourcesPath() {
    const QString path = bundlePath() + QStringLiteral("/share/vantle");
    if (!QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

}  // namespace vantle::platform
