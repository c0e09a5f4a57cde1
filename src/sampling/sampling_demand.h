#pragma once

#include "settings/menu_bar_slot.h"

namespace vantle {

// What the layers above want of sampling, as flags the sampling queues read
// without locking the user defaults. The flags that follow settings (the
// status text's readings, the forced rate, raw sensors, the idle profile) are
// refreshed when the defaults report a change of their key; the Lab stores
// and the tools write theirs when their state changes. Every read is safe
// from any thread.
class SamplingDemand {
public:
    SamplingDemand() = delete;

    // Whether the enabled menu-bar slots contain this one.
    static bool statusShows(MenuBarSlot slot);
    // The status text shows the CPU load alone: the tick reads nothing else.
    static bool statusShowsCPUOnly();
    static bool forceHighSampleRate();
    static bool showRawSensors();
    static bool balancedIdleProfile();

    // A build is boosting sampling (written by the compile-farm detector).
    static bool buildBoosting();
    static void setBuildBoosting(bool boosting);
    // The stress test or the benchmark runs (written by each tool).
    static bool toolRunning();
    static void setStressTestRunning(bool running);
    static void setBenchmarkRunning(bool running);
    // A build is under way, boosting or not (written by the compile-farm detector).
    static bool building();
    static void setBuilding(bool building);
    // Polite-peer mode is on and another monitor runs (written by the polite peer).
    static bool peerRunning();
    static void setPeerRunning(bool running);
};

}  // namespace vantle
