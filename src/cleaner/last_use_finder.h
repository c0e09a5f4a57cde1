#pragma once

#include "cleaner/installed_app.h"
#include "cleaner/recently_used_list.h"

#include <QDateTime>

#include <optional>

namespace vantle {

// When an application was last opened: the latest of its uses in the
// recently-used list and the access times of its program and its own files.
class LastUseFinder {
public:
    static std::optional<QDateTime> lastUsedDate(const InstalledApp& app, const RecentlyUsedList& recent);
    // Programs that start other programs say nothing about one application.
    static bool isLauncher(const QString& program);
};

}  // namespace vantle
