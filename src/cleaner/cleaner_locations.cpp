/*
 * Builds the set of folders the cleaner works from, taking the user's folders from Paths and
 * placing the system ones under an optional root. Application folders are split into a system list
 * and a user list; the scan treats the two differently, so a folder should not stand in both.
 */
#include "cleaner/cleaner_locations.h"

#include "platform/desktop_entry.h"
#include "platform/paths.h"

#include <QDir>

namespace vantle {

CleanerLocations CleanerLocations::current(const QString& systemRoot) {
    using platform::Paths;
    // An empty root for "/" keeps the joins below free of double slashes: "" gives "/opt", and
    // "/tmp/tree/" gives "/tmp/tree/opt".
    const QString root = systemRoot == u"/" ? QString() : QDir::cleanPath(systemRoot);
    CleanerLocations l;
    l.home = Paths::home();
    l.configHome = Paths::configHome();
    l.dataHome = Paths::dataHome();
    l.stateHome = Paths::stateHome();
    l.cacheHome = Paths::cacheHome();
    l.flatpakAppData = l.home + QStringLiteral("/.var/app");
    l.userFlatpak = l.dataHome + QStringLiteral("/flatpak");
    l.systemFlatpak = root + QStringLiteral("/var/lib/flatpak");
    l.optFolder = root + QStringLiteral("/opt");
    l.packageLists = root + QStringLiteral("/var/lib/dpkg/info");
    l.procRoot = root + QStringLiteral("/proc");
    l.runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");

    const QString userFolder = l.dataHome + QStringLiteral("/applications");
    for (const QString& folder : platform::DesktopEntry::applicationFolders()) {
        if (folder != userFolder) l.systemApplicationFolders.append(folder);
    }
    // Flatpak's exports are on XDG_DATA_DIRS where its profile script ran;
    // they are looked at either way.
    const QString systemExports = l.systemFlatpak + QStringLiteral("/exports/share/applications");
    if (!l.systemApplicationFolders.contains(systemExports)) l.systemApplicationFolders.append(systemExports);
    // The user's Flatpak exports may also be among the desktop's folders; left here, their entries
    // would be listed twice, once as system entries.
    l.systemApplicationFolders.removeAll(l.userFlatpak + QStringLiteral("/exports/share/applications"));
    l.userApplicationFolders = {userFolder, l.userFlatpak + QStringLiteral("/exports/share/applications")};
    return l;
}

}  // namespace vantle
