#include "lab/compile_farm_detector.h"

#include "platform/user_defaults.h"
#include "updater/build_channel.h"

namespace vantle {

CompileFarmDetector& CompileFarmDetector::shared() {
    static CompileFarmDetector* instance = new CompileFarmDetector;
    return *instance;
}

bool CompileFarmDetector::isEnabled() {
    if (!BuildChannel::isPrerelease()) return false;
    return platform::UserDefaults::shared().boolValue(kModeKey).value_or(true);
}

bool CompileFarmDetector::isBoosting() const {
    if (!isEnabled()) return false;
    return isBuilding() || isCoolingDown();
}

}  // namespace vantle
