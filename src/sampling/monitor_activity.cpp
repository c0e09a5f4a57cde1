#include "sampling/monitor_activity.h"

#include "lab/compile_farm_detector.h"
#include "lab/polite_peer.h"
#include "sampling/idle_profile.h"
#include "shell/menu_bar_config.h"

#include <atomic>

namespace vantle {

namespace {
// Written on the main thread, read from every monitor's queue.
std::atomic<bool> uiVisible{false};
}  // namespace

bool MonitorActivity::isUIVisible() { return uiVisible.load(std::memory_order_relaxed); }

void MonitorActivity::setIsUIVisible(bool visible) { uiVisible.store(visible, std::memory_order_relaxed); }

bool MonitorActivity::needsNetworkSampling() {
    return isUIVisible() || MenuBarConfig::isEnabled(MenuBarSlot::network);
}

bool MonitorActivity::menuBarShowsBTC() { return MenuBarConfig::isEnabled(MenuBarSlot::btc); }

bool MonitorActivity::shouldRunAdvisor() { return advisorThresholds().proactiveEnabled && isUIVisible(); }

AdvisorThresholds MonitorActivity::advisorThresholds() { return AdvisorThresholds::load(); }

bool MonitorActivity::shouldYieldToPeer() {
    return PolitePeer::isEnabled() && PolitePeer::shared().isPeerActive() &&
           !CompileFarmDetector::shared().isBoosting() && !isUIVisible();
}

double MonitorActivity::intervalFactor() { return isUIVisible() ? 1.0 : 2.0; }

bool MonitorActivity::isIdleProfileBalanced() { return idle_profile::current() == IdleProfile::balanced; }

}  // namespace vantle
