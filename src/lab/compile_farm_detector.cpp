#include "lab/compile_farm_detector.h"

#include "foundation/build_channel.h"
#include "platform/user_defaults.h"
#include "sampling/sampling_demand.h"
#include "settings/settings_keys.h"

namespace vantle {

CompileFarmDetector& CompileFarmDetector::shared() {
    static CompileFarmDetector* instance = new CompileFarmDetector;
    return *instance;
}

CompileFarmDetector::CompileFarmDetector() {
    publishBoost();
    // Made first, so whoever re-times the monitors on these signals sees the new boost.
    connect(this, &CompileFarmDetector::isBuildingChanged, this, &CompileFarmDetector::publishBoost);
    connect(this, &CompileFarmDetector::isCoolingDownChanged, this, &CompileFarmDetector::publishBoost);
    connect(&platform::UserDefaults::shared(), &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::compileFarmMode) publishBoost();
    });
}

void CompileFarmDetector::publishBoost() { SamplingDemand::setBuildBoosting(isBoosting()); }

bool CompileFarmDetector::isEnabled() {
    if (!BuildChannel::isPrerelease()) return false;
    return platform::UserDefaults::shared().boolValue(SettingsKeys::compileFarmMode)
        .value_or(SettingsKeys::compileFarmModeDefault);
}

bool CompileFarmDetector::isBoosting() const {
    if (!isEnabled()) return false;
    return isBuilding() || isCoolingDown();
}

void CompileFarmDetector::start() {
    if (!BuildChannel::isPrerelease()) return;
    stop();
    m_started = isEnabled();
}

void CompileFarmDetector::stop() { m_started = false; }

}  // namespace vantle
