#include "sampling/sampling_conditions.h"

#include "settings/developer_mode_store.h"
#include "lab/compile_farm_detector.h"
#include "sampling/monitor_activity.h"

namespace vantle {

SamplingConditions SamplingConditions::current() {
    SamplingConditions conditions;
    conditions.uiVisible = MonitorActivity::isUIVisible();
    conditions.forceHighSampleRate = DeveloperModeStore::shared().forceHighSampleRate();
    conditions.buildBoosting = CompileFarmDetector::shared().isBoosting();
    conditions.yieldingToPeer = MonitorActivity::shouldYieldToPeer();
    conditions.balancedProfile = MonitorActivity::isIdleProfileBalanced();
    return conditions;
}

}  // namespace vantle
