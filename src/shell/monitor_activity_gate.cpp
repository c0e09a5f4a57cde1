#include "shell/monitor_activity_gate.h"

#include "advisor/system_advisor_model.h"
#include "battery/battery_monitor.h"
#include "lab/compile_farm_detector.h"
#include "lab/polite_peer.h"
#include "platform/serial_queue.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/sensors_monitor.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vantle::MonitorActivity {

namespace {
// Main thread only.
std::optional<Monitors> drivenMonitors;
}  // namespace

bool shouldRunAdvisor() { return advisorThresholds().proactiveEnabled && isUIVisible(); }

AdvisorThresholds advisorThresholds() { return AdvisorThresholds::load(); }

Monitors monitors() {
    if (drivenMonitors) return *drivenMonitors;
    return Monitors{&CPUMonitor::shared(),          &BatteryMonitor::shared(),  &NetworkMonitor::shared(),
                    &DiskActivityMonitor::shared(), &GPUMonitor::shared(),      &ProcessMonitor::shared(),
                    &SensorsMonitor::shared(),      &BTCPriceMonitor::shared(), &SystemAdvisorModel::shared()};
}

void setMonitors(std::optional<Monitors> monitors) { drivenMonitors = monitors; }

void setUIVisible(bool visible) {
    if (visible == isUIVisible()) return;
    setIsUIVisible(visible);
    if (visible) {
        // Never cancelled: a resume that finds the UI hidden again does nothing.
        QTimer::singleShot(kResumeDelayMs, Qt::PreciseTimer, QCoreApplication::instance(), &resumeVisibleSampling);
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

void resumeVisibleSampling() {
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
    m.processes->startIfWanted();
}

void reconcileBackgroundSampling() {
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

void replanSampling() {
    const Monitors m = monitors();
    m.cpu->setPollInterval(CPUMonitor::desiredPollInterval());
    BatteryMonitor::lastAppliedInterval = 0;
    m.battery->startTimer();
    m.network->startTimer();
}

void followSamplingTriggers() {
    static bool following = false;
    if (following) return;
    following = true;
    // The sampling flags these change are written before the signals go out
    // (the switch's by the defaults, the boost and the peer by their stores),
    // so the replan sees the new state.
    auto* app = QCoreApplication::instance();
    QObject::connect(&DeveloperModeStore::shared(), &DeveloperModeStore::forceHighSampleRateChanged, app,
                     &replanSampling);
    // Queued, so the sampling flags have followed the new idle profile first.
    SettingsKeys::idleProfile.onChange(
        app, [app] { QMetaObject::invokeMethod(app, &replanSampling, Qt::QueuedConnection); });
    QObject::connect(&CompileFarmDetector::shared(), &CompileFarmDetector::samplingReplanNeeded, app, &replanSampling);
    QObject::connect(&PolitePeer::shared(), &PolitePeer::samplingReplanNeeded, app, &replanSampling);
}

}  // namespace vantle::MonitorActivity
