#include "lab/compile_farm_detector.h"

#include "battery/battery_monitor.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "foundation/build_channel.h"

namespace vantle {

CompileFarmDetector& CompileFarmDetector::shared() {
    static CompileFarmDetector* instance = new CompileFarmDetector;
    return *instance;
}

CompileFarmDetector::CompileFarmDetector() {
    connect(this, &CompileFarmDetector::isBuildingChanged, this, &CompileFarmDetector::replanSampling);
    connect(this, &CompileFarmDetector::isCoolingDownChanged, this, &CompileFarmDetector::replanSampling);
}

void CompileFarmDetector::replanSampling() {
    CPUMonitor::shared().setPollInterval(CPUMonitor::desiredPollInterval());
    BatteryMonitor::lastAppliedInterval = 0;
    BatteryMonitor::shared().startTimer();
    NetworkMonitor::shared().startTimer();
}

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
