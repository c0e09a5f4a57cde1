// The Cleaner's scan over planted application folders: desktop entries in the
// user's, the system's and Flatpak's folders, dpkg's lists, a Flatpak
// instance's files, and the removal each application would get.
#include "cleaner/app_removal.h"
#include "cleaner/app_scanner.h"
#include "cleaner/running_apps.h"
#include "support/tree_target.h"

// Ties a list of relative paths to a set of Cleaner folders that all lie under one root, then runs
// the scan over them. The two functions must agree: data/applications/editor.desktop matches a
// scanned folder only because readTree() sets dataHome to root/data and adds /applications.
std::vector<std::string> vantle::fuzz::treePaths() {
    return {"data/applications/org.example.Notes.desktop",
            "data/applications/editor.desktop",
            "share/applications/system.desktop",
            "flatpak/exports/share/applications/org.example.Flat.desktop",
            "flatpak/app/org.example.Flat/current/active/files/bin/flat",
            "dpkg/info/system.list",
            "run/.flatpak/1234/info",
            "run/.flatpak/1234/pid"};
}

void vantle::fuzz::readTree(const QString& root) {
    CleanerLocations l;
    l.home = root + QStringLiteral("/home");
    l.configHome = root + QStringLiteral("/config");
    l.dataHome = root + QStringLiteral("/data");
    l.stateHome = root + QStringLiteral("/state");
    l.cacheHome = root + QStringLiteral("/cache");
    // Derived from home, so home must be set first: a root of /t gives /t/home/.var/app.
    l.flatpakAppData = l.home + QStringLiteral("/.var/app");
    l.userFlatpak = root + QStringLiteral("/flatpak");
    l.systemFlatpak = root + QStringLiteral("/system-flatpak");
    l.optFolder = root + QStringLiteral("/opt");
    l.packageLists = root + QStringLiteral("/dpkg/info");
    // treePaths() lists nothing under proc, though it does list an instance 1234 under run.
    l.procRoot = root + QStringLiteral("/proc");
    l.runtimeFolder = root + QStringLiteral("/run");
    l.systemApplicationFolders = {root + QStringLiteral("/share/applications")};
    // Reads dataHome and userFlatpak, so both must already be set.
    l.userApplicationFolders = {l.dataHome + QStringLiteral("/applications"),
                                l.userFlatpak + QStringLiteral("/exports/share/applications")};
    for (const InstalledApp& app : AppScanner::scan(l)) {
        // The result is dropped, so a removal is planned whether or not the application counts as
        // running.
        RunningApps::isRunning(app, l);
        AppRemoval::plan(app, {}, true, l, QStringLiteral("/usr/bin/vantle"));
    }
}
