/*
 * Decides which paths a removal may move, or gives the reason for refusing it; nothing is moved
 * here. The plan first rules out Vantle itself, packaged applications and running ones, then
 * gathers the application's own paths followed by the selected leftovers. Paths are checked
 * against the disk on each call, so planning again later can give a different answer.
 */
#include "cleaner/app_removal.h"

#include "cleaner/leftover_finder.h"
#include "cleaner/name_component.h"
#include "cleaner/running_apps.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace vantle {
namespace {

bool existsAsUsers(const QString& path) {
    struct stat st;
    // lstat examines a symbolic link itself, so the owner compared is the link's and a dangling
    // link still counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::getuid();
}

// `path` is one checked name right inside `folder` (both resolved).
bool isChildOf(const QString& path, const QString& folder) {
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(path);
    // The parent is resolved and not the item, so a link inside the folder is judged by where it
    // lies, not by its target. A missing path resolves to an empty string, hence the test for an
    // empty folder.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    return !resolvedFolder.isEmpty() && resolvedFolder != u"/" && parent == resolvedFolder &&
           NameComponent::isValid(info.fileName()) && !LeftoverFinder::isSharedName(info.fileName());
}

bool isUnderHome(const QString& path, const CleanerLocations& l) {
    const QString home = QFileInfo(l.home).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    // The added slash keeps /home/ab from passing as a folder under /home/a.
    return !home.isEmpty() && home != u"/" && (parent == home || parent.startsWith(home + u'/'));
}

}  // namespace

bool AppRemoval::isSelf(const InstalledApp& app, const QString& selfExecutable) {
    if (app.bundleId.compare(QStringLiteral("vantle"), Qt::CaseInsensitive) == 0) return true;
    const QString self = QFileInfo(selfExecutable).canonicalFilePath();
    if (self.isEmpty()) return false;
    if (QFileInfo(app.program).canonicalFilePath() == self) return true;
    for (const QString& own : app.ownFiles) {
        const QString resolved = QFileInfo(own).canonicalFilePath();
        // An own item may be a folder that holds the running executable, so a path beneath it
        // counts as well as an exact match.
        if (!resolved.isEmpty() && (self == resolved || self.startsWith(resolved + u'/'))) return true;
    }
    return false;
}

QStringList AppRemoval::appPaths(const InstalledApp& app, const CleanerLocations& l) {
    QStringList paths;
    for (const QString& own : app.ownFiles) {
        const bool allowed = isChildOf(own, l.userFlatpak + QStringLiteral("/app")) || isChildOf(own, l.optFolder) ||
                             (own.endsWith(QStringLiteral(".AppImage"), Qt::CaseInsensitive) && isUnderHome(own, l));
        // Items that fail are left out silently; plan refuses when none remain.
        if (allowed && existsAsUsers(own)) paths.append(own);
    }
    for (const QString& folder : l.userApplicationFolders) {
        if (isChildOf(app.path, folder) && existsAsUsers(app.path)) paths.append(app.path);
    }
    return paths;
}

RemovalPlan AppRemoval::plan(const InstalledApp& app, const QSet<QString>& selectedLeftovers, bool includeApp,
                             const CleanerLocations& locations, const QString& selfExecutable) {
    // Comes first and ignores includeApp, so Vantle's leftovers are refused too.
    if (isSelf(app, selfExecutable)) return {{}, QStringLiteral("Vantle does not move itself to Trash")};
    if (includeApp && !app.removable) {
        return {{}, app.name + QStringLiteral(" belongs to the system's package manager; remove it there")};
    }
    if (RunningApps::isRunning(app, locations)) return {{}, app.name + QStringLiteral(" is running; quit it first")};
    RemovalPlan plan;
    plan.includesApp = includeApp;
    if (includeApp) {
        plan.paths = appPaths(app, locations);
        if (plan.paths.isEmpty())
            return {{}, QStringLiteral("Nothing of ") + app.name + QStringLiteral(" can be moved")};
    }
    const LeftoverFinder finder(locations);
    for (const AppLeftover& item : app.leftovers) {
        if (!selectedLeftovers.contains(item.id)) continue;
        // One stale leftover refuses the whole plan, dropping the paths gathered so far.
        if (!finder.isOffered(item.path)) {
            return {{}, item.path + QStringLiteral(" is no longer where it was found; scan again")};
        }
        plan.paths.append(item.path);
    }
    return plan;
}

}  // namespace vantle
