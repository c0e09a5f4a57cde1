/*
 * Tells whether an application is running by comparing the program behind each process in the proc
 * folder with the application's own files, its program path and that path resolved. When no
 * process matches, it looks for a Flatpak instance folder that names the application's id and
 * whose process still exists. Nothing is cached here: a call reads the folders anew.
 */
#include "cleaner/running_apps.h"

#include "cleaner/last_use_finder.h"
#include "platform/untrusted_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantle {
namespace {

using platform::UntrustedFile;

// The added slash keeps siblings apart: "/opt/foo" owns "/opt/foo/bin/x" but not "/opt/foobar".
bool isWithin(const QString& path, const QString& owner) { return path == owner || path.startsWith(owner + u'/'); }

bool flatpakInstanceRuns(const QString& appId, const CleanerLocations& l) {
    if (l.runtimeFolder.isEmpty()) return false;
    const QDir instances(l.runtimeFolder + QStringLiteral("/.flatpak"));
    for (const QString& instance : instances.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto info = UntrustedFile::read(instances.filePath(instance + QStringLiteral("/info")), 64 * 1024);
        // A whole line has to match, so an id that is merely the beginning of another one does not
        // count.
        if (!info.ok() || !info.bytes.split('\n').contains("name=" + appId.toUtf8())) continue;
        const auto pidFile = UntrustedFile::read(instances.filePath(instance + QStringLiteral("/pid")), 32);
        if (!pidFile.ok()) continue;
        bool ok = false;
        const int pid = pidFile.bytes.trimmed().toInt(&ok);
        // An instance folder outlives its sandbox until flatpak tidies up.
        if (ok && pid > 0 && QFileInfo::exists(l.procRoot + u'/' + QString::number(pid))) return true;
    }
    return false;
}

}  // namespace

bool RunningApps::isRunning(const InstalledApp& app, const CleanerLocations& locations) {
    QStringList owners = app.ownFiles;
    if (!app.program.isEmpty() && !LastUseFinder::isLauncher(app.program)) {
        owners.append(app.program);
        // The exe link of a process names the resolved file, so a program reached through a
        // symbolic link is matched by its canonical path.
        const QString resolved = QFileInfo(app.program).canonicalFilePath();
        if (!resolved.isEmpty()) owners.append(resolved);
    }
    if (!owners.isEmpty()) {
        const QDir proc(locations.procRoot);
        for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (pid.isEmpty() || !pid.front().isDigit()) continue;
            QString exe = QFile::symLinkTarget(proc.filePath(pid + QStringLiteral("/exe")));
            // The kernel marks a program replaced since it started.
            exe.remove(QStringLiteral(" (deleted)"));
            // The link has no readable target, for instance because the process has ended
            // meanwhile.
            if (exe.isEmpty()) continue;
            for (const QString& owner : owners) {
                if (isWithin(exe, owner)) return true;
            }
        }
    }
    return flatpakInstanceRuns(app.bundleId, locations);
}

}  // namespace vantle
