#pragma once

#include "advisor/advisor_thresholds.h"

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

// Whether the UI (popover or main window) is visible, the predicates the
// monitors choose their intervals and readings by, and the gate that switches
// the monitors between their visible and hidden configurations. The predicates
// read the settings and stores afresh at every call.
class MonitorActivity {
public:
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
    static constexpr int kResumeDelayMs = 550;

    static bool isUIVisible();
    // Stores the flag and nothing else; the shell goes through the gate instead.
    static void setIsUIVisible(bool visible);

    static bool needsNetworkSampling();
    static bool menuBarShowsBTC();
    static bool shouldRunAdvisor();
    static AdvisorThresholds advisorThresholds();
    static bool shouldYieldToPeer();
    static double intervalFactor();
    static bool isIdleProfileBalanced();

    // The gate; main thread only.
    // Hiding stops the monitors that only feed the UI and slows the others at
    // once; showing restores them `kResumeDelayMs` later.
    static void setUIVisible(bool visible);
    // The delayed half of showing; does nothing if the UI was hidden meanwhile.
    static void resumeVisibleSampling();
    // Network and Bitcoin-price monitors and the advisor's evaluation, as the
    // flag, the menu-bar slots and the advisor's setting want them.
    static void reconcileBackgroundSampling();

    // The monitors the gate drives: the shared ones, unless others were given
    // (monitors over fixture trees in tests); none resets to the shared ones.
    static Monitors monitors();
    static void setMonitors(std::optional<Monitors> monitors);
};

}  // namespace vantle
