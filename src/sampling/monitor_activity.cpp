#include "sampling/monitor_activity.h"

#include "advisor/system_advisor_model.h"
#include "battery/battery_monitor.h"
#include "lab/compile_farm_detector.h"
#include "lab/polite_peer.h"
#include "platform/serial_queue.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/idle_profile.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/sensors_monitor.h"
#include "settings/menu_bar_config.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>

namespace vantle {

namespace {
// Written on the main thread, read from every monitor's queue.
std::atomic<bool> uiVisible{false};
// Main thread only.
std::optional<MonitorActivity::Monitors> drivenMonitors;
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

MonitorActivity::Monitors MonitorActivity::monitors() {
    if (drivenMonitors) return *drivenMonitors;
    return Monitors{&CPUMonitor::shared(),          &BatteryMonitor::shared(), &NetworkMonitor::shared(),
                    &DiskActivityMonitor::shared(), &GPUMonitor::shared(),     &ProcessMonitor::shared(),
                    &SensorsMonitor::shared(),      &BTCPriceMonitor::shared(), &SystemAdvisorModel::shared()};
}

void MonitorActivity::setMonitors(std::optional<Monitors> monitors) { drivenMonitors = monitors; }

void MonitorActivity::setUIVisible(bool visible) {
    if (visible == isUIVisible()) return;
    setIsUIVisible(visible);
    if (visible) {
        // Never cancelled: a resume that finds the UI hidden again does nothing.
        QTimer::singleShot(kResumeDelayMs, Qt::PreciseTimer, QCoreApplication::instance(),
                           &MonitorActivity::resumeVisibleSampling);
        return;
    }
    const Monitors m = monitors();
    m.gpu->stop();
    m.disk->stop();
    m.sensors->stop();
    m.processes->stop();
    // Restarts only when the interval moved; a restart drops the histories.
    m.cpu->setPollInterval(CPUMonitor::desiredPollInterval());
    m.battery->startTimer();
    reconcileBackgroundSampling();
}

void MonitorActivity::resumeVisibleSampling() {
    if (!isUIVisible()) return;
    const Monitors m = monitors();
    m.cpu->applyVisibilityToHistories();
    m.gpu->applyVisibilityToHistories();
    m.network->applyVisibilityToHistories();
    m.disk->applyVisibilityToHistories();
    m.cpu->setPollInterval(CPUMonitor::desiredPollInterval());
    m.battery->startTimer();
    reconcileBackgroundSampling();
    m.gpu->start();
    m.disk->start();
    m.sensors->start();
    m.processes->start();
}

void MonitorActivity::reconcileBackgroundSampling() {
    const Monitors m = monitors();
    if (needsNetworkSampling()) {
        m.network->start();
    } else {
        m.network->stop();
    }
    if (menuBarShowsBTC()) {
        m.btc->start();
    } else {
        m.btc->stop();
    }
    // Decided now, applied after the current main-thread work.
    const bool runAdvisor = shouldRunAdvisor();
    const QPointer<SystemAdvisorModel> advisor(m.advisor);
    platform::onMain([advisor, runAdvisor] {
        if (!advisor) return;
        if (runAdvisor) {
            advisor->startMonitoring();
        } else {
            advisor->stopMonitoring();
        }
    });
}

}  // namespace vantle
