#pragma once

#include "cleaner/cleaner_locations.h"
#include "cleaner/installed_app.h"

namespace vantle {

// Whether an application runs now: a process whose program is its program or
// lies in its own files, or a live Flatpak instance of its id.
class RunningApps {
public:
    static bool isRunning(const InstalledApp& app, const CleanerLocations& locations);
};

}  // namespace vantle
