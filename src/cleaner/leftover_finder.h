#pragma once

#include "cleaner/app_leftover.h"
#include "cleaner/cleaner_locations.h"

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace vantle {

// What an application leaves in the user's folders, looked for by name only:
//   $XDG_CACHE_HOME/I                  "Caches"
//   $XDG_CONFIG_HOME/I                 "Preferences"
//   $XDG_CONFIG_HOME/autostart/I.desktop  "Preferences"
//   $XDG_DATA_HOME/N                   "Application Support"
//   $XDG_STATE_HOME/N                  "Application Support"
//   ~/.var/app/I                       "Container"
// (I the desktop-file id, N the display name). Each item is its base folder,
// resolved, plus one checked name, taken as it is (a link is the link); only
// items and bases of this user count, a base must lie in the home folder, and
// folders every application shares (the desktop's own, the user's Documents,
// Downloads and the like, the home folder itself) are never offered.
class LeftoverFinder {
public:
    explicit LeftoverFinder(CleanerLocations locations);

    // The items that exist, in the order above, each measured. Blocking.
    QList<AppLeftover> findLeftovers(const QString& bundleId, const QString& name,
                                     const std::atomic<bool>* cancelled = nullptr) const;
    // The item a row would offer, checked now; nothing when it is not offered.
    std::optional<AppLeftover> candidate(int row, const QString& bundleId, const QString& name) const;
    // Whether `path` is still an item the finder offers (checked again right
    // before anything moves).
    bool isOffered(const QString& path) const;

    static constexpr int kRows = 6;
    static bool isSharedName(const QString& name);
    // The user's folders of user-dirs.dirs (Documents, Downloads, …; the
    // usual English names where it says nothing), resolved.
    static QStringList userFolders(const CleanerLocations& locations);

private:
    struct Row {
        QString base;
        QString label;
        bool byName;
        QString suffix;
    };
    Row row(int index) const;
    // The base with every link resolved, when it is a folder of this user in the home folder.
    std::optional<QString> resolvedBase(const QString& base) const;
    static bool isUsersItem(const QString& path);

    CleanerLocations m_locations;
    QString m_home;  // resolved
    QStringList m_userFolders;
};

}  // namespace vantle
