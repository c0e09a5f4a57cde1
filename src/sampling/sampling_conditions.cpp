/*
 * Collects what MonitorActivity and SamplingDemand report at the time of the call into one value;
 * nothing is cached here, so a later change shows only in a new call.
 */
#include "sampling/sampling_conditions.h"

#include "sampling/monitor_activity.h"
#include "sampling/sampling_demand.h"

namespace vantle {

SamplingConditions SamplingConditions::current() {
    SamplingConditions conditions;
    conditions.uiVisible = MonitorActivity::isUIVisible();
    conditions.forceHighSampleRate = SamplingDemand::forceHighSampleRate();
    conditions.buildBoosting = SamplingDemand::buildBoosting();
    conditions.yieldingToPeer = MonitorActivity::shouldYieldToPeer();
    conditions.balancedProfile = MonitorActivity::isIdleProfileBalanced();
    return conditions;
}

}  // namespace vantle
