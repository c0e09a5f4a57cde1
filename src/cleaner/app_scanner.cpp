#include "cleaner/app_scanner.h"

#include "cleaner/name_component.h"
#include "cleaner/package_ownership.h"
#include "platform/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantle {
namespace {

const QString kSuffix = QStringLiteral(".desktop");

bool isUnder(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder + u'/') && path.size() > folder.size() + 1;
}

QString exportsOf(const QString& flatpakRoot) { return flatpakRoot + QStringLiteral("/exports/share/applications"); }

QString programOf(const platform::DesktopEntry& entry) {
    const auto command = entry.commandLine();
    if (!command) return {};
    const QString program = command->constFirst();
    if (QDir::isAbsolutePath(program)) return QDir::cleanPath(program);
    return QStandardPaths::findExecutable(program);
}

// The Flatpak app folder an exported entry belongs to, decided by the entry's
// own id: Flatpak exports an app's entries under its id ("org.example.App")
// or names that continue it ("org.example.App.Viewer"). What the Exec line
// runs decides nothing: any entry may run another app.
std::optional<QString> flatpakAppFolder(const QString& bundleId, const QString& flatpakRoot) {
    const QString apps = flatpakRoot + QStringLiteral("/app");
    // An app id has at least three parts.
    for (QString name = bundleId; name.count(u'.') >= 2; name = name.section(u'.', 0, -2)) {
        const auto folder = NameComponent::childPath(apps, name);
        if (folder && QFileInfo(*folder).isDir() && !QFileInfo(*folder).isSymLink()) return folder;
    }
    return std::nullopt;
}

// A folder under /opt the program lives in, as written or once resolved.
std::optional<QString> optFolder(const QString& program, const QString& opt) {
    for (const QString& path : {program, QFileInfo(program).canonicalFilePath()}) {
        if (!isUnder(path, opt)) continue;
        const QString first = path.mid(opt.size() + 1).section(u'/', 0, 0);
        if (NameComponent::isValid(first) && path.size() > opt.size() + 1 + first.size()) {
            return opt + u'/' + first;
        }
    }
    return std::nullopt;
}

std::optional<InstalledApp> appOf(const QString& entryPath, const QString& fileName, bool userFolder,
                                  const CleanerLocations& l, const PackageOwnership& packages) {
    const auto entry = platform::DesktopEntry::read(entryPath);
    if (!entry || entry->type() != u"Application" || entry->isHidden() || entry->noDisplay()) return std::nullopt;
    InstalledApp app;
    app.bundleId = fileName.chopped(kSuffix.size());
    if (app.bundleId.isEmpty()) return std::nullopt;
    app.id = app.path = entryPath;
    app.name = entry->name().isEmpty() ? app.bundleId : entry->name();
    app.icon = entry->icon();
    app.program = programOf(*entry);

    const bool systemFlatpak = isUnder(entryPath, exportsOf(l.systemFlatpak));
    const bool userFlatpak = isUnder(entryPath, exportsOf(l.userFlatpak));
    if (userFlatpak || systemFlatpak) {
        if (const auto folder = flatpakAppFolder(app.bundleId, userFlatpak ? l.userFlatpak : l.systemFlatpak)) {
            app.ownFiles.append(*folder);
        }
    } else if (app.program.endsWith(QStringLiteral(".AppImage"), Qt::CaseInsensitive)) {
        app.ownFiles.append(app.program);
    } else if (const auto folder = optFolder(app.program, l.optFolder)) {
        app.ownFiles.append(*folder);
    }
    // A system-wide Flatpak belongs to the system installation, a packaged
    // entry to its package; what the user put in their own folders is theirs.
    app.removable = !systemFlatpak && !packages.ownsEntry(entryPath) && (userFolder || !app.ownFiles.isEmpty());
    return app;
}

}  // namespace

QList<InstalledApp> AppScanner::scan(const CleanerLocations& locations) {
    const PackageOwnership packages = PackageOwnership::read(locations.packageLists);
    QList<InstalledApp> apps;
    const auto listFolder = [&](const QString& folder, bool userFolder) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
        for (const QString& name : names) {
            if (!name.endsWith(kSuffix)) continue;
            if (auto app = appOf(dir.filePath(name), name, userFolder, locations, packages)) apps.append(*app);
        }
    };
    for (const QString& folder : locations.systemApplicationFolders) listFolder(folder, false);
    for (const QString& folder : locations.userApplicationFolders) listFolder(folder, true);
    return apps;
}

}  // namespace vantle
