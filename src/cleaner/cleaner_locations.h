#pragma once

#include <QString>
#include <QStringList>

namespace vantle {

// Where the cleaner looks: the application folders it lists, the user's
// folders that stand for the Library, and the system places that tell whose
// an application is. Tests build one over a fixture tree.
struct CleanerLocations {
    // Listed in this order: the system folders, then the user's.
    QStringList systemApplicationFolders;
    QStringList userApplicationFolders;

    QString home;
    QString configHome;
    QString dataHome;
    QString stateHome;
    QString cacheHome;
    QString flatpakAppData;  // ~/.var/app
    QString userFlatpak;     // $XDG_DATA_HOME/flatpak
    QString systemFlatpak;   // /var/lib/flatpak
    QString optFolder;       // /opt
    QString packageLists;    // /var/lib/dpkg/info
    QString procRoot;        // /proc
    QString runtimeFolder;   // $XDG_RUNTIME_DIR

    // From the environment, with the system places under `systemRoot`.
    static CleanerLocations current(const QString& systemRoot = QStringLiteral("/"));

    QString recentlyUsedFile() const { return dataHome + QStringLiteral("/recently-used.xbel"); }
    QString autostartFolder() const { return configHome + QStringLiteral("/autostart"); }
};

}  // namespace vantle
