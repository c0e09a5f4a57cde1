#pragma once

#include "cleaner/cleaner_locations.h"
#include "cleaner/installed_app.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vantle {

// What a removal from the detail would move, in order: the application's
// own files and its entry (with includeApp), then the ticked leftovers. A
// refusal moves nothing. The plan the confirmation shows is the plan carried
// out: nothing found later joins it.
struct RemovalPlan {
    QStringList paths;
    QString refusal;
    bool includesApp = false;
};

class AppRemoval {
public:
    // `selfExecutable`: this program, which is never moved.
    static RemovalPlan plan(const InstalledApp& app, const QSet<QString>& selectedLeftovers, bool includeApp,
                            const CleanerLocations& locations, const QString& selfExecutable);
    static bool isSelf(const InstalledApp& app, const QString& selfExecutable);
    // The entry and own files that may move: each where the scan found it,
    // in a folder of this user's (user entries, user Flatpak apps, AppImages
    // in the home folder) or /opt.
    static QStringList appPaths(const InstalledApp& app, const CleanerLocations& locations);
};

}  // namespace vantle
