#pragma once

namespace vantle {

// Whether the UI (popover or main window) is visible, and the predicates the
// monitors choose their intervals and readings by. Safe from any thread: the
// settings they depend on come from `SamplingDemand`. The gate that switches
// the monitors when the flag changes is in shell/monitor_activity_gate.h.
namespace MonitorActivity {

bool isUIVisible();
// Stores the flag and nothing else; the shell goes through the gate instead.
void setIsUIVisible(bool visible);

bool needsNetworkSampling();
bool menuBarShowsBTC();
bool shouldYieldToPeer();
double intervalFactor();
bool isIdleProfileBalanced();

}  // namespace MonitorActivity

}  // namespace vantle
