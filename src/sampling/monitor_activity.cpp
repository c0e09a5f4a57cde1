/*
 * Keeps the UI visibility flag and combines it with the sampling demand to answer what monitors
 * should read and how often.
 */
#include "sampling/monitor_activity.h"

#include "sampling/sampling_demand.h"

#include <atomic>

namespace vantle::MonitorActivity {

namespace {
// Written on the main thread, read from every monitor's queue.
std::atomic<bool> uiVisible{false};
}  // namespace

// Relaxed order is enough because the flag stands alone: no other data is handed over through it.
bool isUIVisible() { return uiVisible.load(std::memory_order_relaxed); }

void setIsUIVisible(bool visible) { uiVisible.store(visible, std::memory_order_relaxed); }

bool needsNetworkSampling() { return isUIVisible() || SamplingDemand::statusShows(MenuBarSlot::network); }

bool menuBarShowsBTC() { return SamplingDemand::statusShows(MenuBarSlot::btc); }

bool shouldYieldToPeer() { return SamplingDemand::peerRunning() && !SamplingDemand::buildBoosting() && !isUIVisible(); }

// Used as seconds by some monitors, so hiding the UI halves their sampling rate.
double intervalFactor() { return isUIVisible() ? 1.0 : 2.0; }

bool isIdleProfileBalanced() { return SamplingDemand::balancedIdleProfile(); }

}  // namespace vantle::MonitorActivity
