#pragma once

#include "advisor/advisor_thresholds.h"

namespace vantle {

// Whether the UI (popover or main window) is visible, and the predicates the
// monitors choose their intervals and readings by. The predicates read the
// settings and stores afresh at every call.
class MonitorActivity {
public:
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
};

}  // namespace vantle
