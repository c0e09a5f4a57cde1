/*
 * Takes the newest of the recorded uses and the access times of the application's files. A
 * launcher's name and access time are left out, as many applications share it; the application's
 * own id, name and files still count.
 */
#include "cleaner/last_use_finder.h"

#include <QFileInfo>

namespace vantle {

bool LastUseFinder::isLauncher(const QString& program) {
    static const QStringList launchers{QStringLiteral("flatpak"), QStringLiteral("env"),  QStringLiteral("sh"),
                                       QStringLiteral("bash"),    QStringLiteral("snap"), QStringLiteral("gtk-launch")};
    return launchers.contains(program.section(u'/', -1));
}

std::optional<QDateTime> LastUseFinder::lastUsedDate(const InstalledApp& app, const RecentlyUsedList& recent) {
    const bool launcher = isLauncher(app.program);
    QStringList names{app.bundleId, app.name};
    if (!launcher && !app.program.isEmpty()) names.append(app.program.section(u'/', -1));
    std::optional<QDateTime> latest = recent.lastUseOf(names);

    QStringList accessed = app.ownFiles;
    if (!launcher && QFileInfo(app.program).isAbsolute()) accessed.append(app.program);
    for (const QString& path : accessed) {
        const QFileInfo info(path);
        const QDateTime read = info.exists() ? info.lastRead().toUTC() : QDateTime();
        // A missing path gives an invalid time, and a time at or before the epoch is taken as
        // none; neither replaces a use already found.
        if (read.isValid() && read.toSecsSinceEpoch() > 0 && (!latest || read > *latest)) latest = read;
    }
    return latest;
}

}  // namespace vantle
