#pragma once

#include "advisor/advisor_thresholds.h"
#include "sampling/monitor_activity.h"

#include <optional>

namespace vantle {

class BatteryMonitor;
class BTCPriceMonitor;
class CPUMonitor;
class DiskActivityMonitor;
class GPUMonitor;
class NetworkMonitor;
class ProcessMonitor;
class SensorsMonitor;
class SystemAdvisorModel;

// The gate that switches the monitors between their visible and hidden
// configurations as the UI shows and hides, and re-times them when forced
// sampling or a build's boost changes. Main thread only.
namespace MonitorActivity {

// What the gate switches.
struct Monitors {
    CPUMonitor* cpu = nullptr;
    BatteryMonitor* battery = nullptr;
    NetworkMonitor* network = nullptr;
    DiskActivityMonitor* disk = nullptr;
    GPUMonitor* gpu = nullptr;
    ProcessMonitor* processes = nullptr;
    SensorsMonitor* sensors = nullptr;
    BTCPriceMonitor* btc = nullptr;
    SystemAdvisorModel* advisor = nullptr;
};

// How long after the UI shows the monitors go back to their visible configuration.
inline constexpr int kResumeDelayMs = 550;

bool shouldRunAdvisor();
AdvisorThresholds advisorThresholds();

// Hiding stops the monitors that only feed the UI and slows the others at
// once; showing restores them `kResumeDelayMs` later.
void setUIVisible(bool visible);
// The delayed half of showing; does nothing if the UI was hidden meanwhile.
void resumeVisibleSampling();
// Network and Bitcoin-price monitors and the advisor's evaluation, as the
// flag, the menu-bar slots and the advisor's setting want them.
void reconcileBackgroundSampling();

// Re-times every monitor with a timer of its own, in this order: the CPU
// monitor, the battery monitor (its last applied interval reset first), the
// network monitor.
void replanSampling();
// From now on the developer switch for forced sampling, a build's start, end
// and cool-down end, and a peer's coming and going replan the shared
// monitors. Idempotent.
void followSamplingTriggers();

// The monitors the gate drives: the shared ones, unless others were given
// (monitors over fixture trees in tests); none resets to the shared ones.
Monitors monitors();
void setMonitors(std::optional<Monitors> monitors);

}  // namespace MonitorActivity

}  // namespace vantle
