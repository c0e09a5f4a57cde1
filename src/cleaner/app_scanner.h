#pragma once

#include "cleaner/cleaner_locations.h"
#include "cleaner/installed_app.h"

#include <QList>

namespace vantle {

// Lists the applications of the application folders: each folder one level
// deep, in the order the file system gives, every shown Type=Application
// entry (the same id in two folders is listed twice). Blocking.
class AppScanner {
public:
    static QList<InstalledApp> scan(const CleanerLocations& locations);
};

}  // namespace vantle
