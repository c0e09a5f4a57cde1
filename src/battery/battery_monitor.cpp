// The battery monitor's life: creation, its timer and the refresh interval.
#include "battery/battery_monitor.h"

#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/settings_keys.h"

namespace vantle {

namespace {

// What the readings say until the first application: no rate, no remaining
// source, and the sources a collection starts from.
BatterySnapshot beforeFirstApplication() {
    BatterySnapshot s;
    s.chargeRateText = QStringLiteral("—");
    s.remainingSource = QStringLiteral("—");
    s.diagSourceLabel = battery_source::registry + QStringLiteral(" + ") + battery_source::pmset;
    return s;
}

}  // namespace

double BatteryMonitor::lastAppliedInterval = 0;

BatteryMonitor& BatteryMonitor::shared() {
    // Kept for the life of the process.
    static BatteryMonitor* instance = new BatteryMonitor;
    return *instance;
}

BatteryMonitor::BatteryMonitor() : BatteryMonitor(Sources{}) {}

BatteryMonitor::BatteryMonitor(Sources sources)
    : SamplingMonitor(QStringLiteral("kelvas.battery")),
      m_registryReader(sources.sysfsRoot),
      m_sources(std::move(sources)) {
    // Nobody follows a monitor still under construction: nothing to tell.
    static_cast<void>(m_published.take(beforeFirstApplication()));
    seedSectionExpandedDefault();
    // A stored report that does not decode is ignored and left in place.
    if (const auto data = SettingsKeys::batteryLastParityReport.stored()) {
        m_parityReport = ParityReport::fromJsonData(*data);
    }
}

BatteryMonitor::~BatteryMonitor() {
    // Join the queues first: a collection or a parity check in flight still uses the readers.
    shutDown();
    m_parityQueue.reset();
}

void BatteryMonitor::seedSectionExpandedDefault() {
    if (!SettingsKeys::batterySectionExpanded.isStored()) SettingsKeys::batterySectionExpanded.set(true);
}

void BatteryMonitor::starting() {
    seedSectionExpandedDefault();
    // The start's own pass stands for a first firing that is due now; a
    // restart also refreshes directly: two collections, one after the other.
    refresh();
}

void BatteryMonitor::refresh() {
    onQueue([this] { collectSnapshot(); });
}

double BatteryMonitor::pollInterval() const {
    PollConditions c;
    c.cpuLoad = CPUMonitor::shared().totalUsage();
    c.uiVisible = MonitorActivity::isUIVisible();
    c.isPresent = snapshot().isPresent;
    c.levelKnown = snapshot().levelKnown;
    c.isOnAC = snapshot().isOnAC;
    c.isCharging = snapshot().isCharging;
    c.levelPercent = snapshot().levelPercent;
    c.balancedProfile = MonitorActivity::isIdleProfileBalanced();
    return pollIntervalFor(c);
}

double BatteryMonitor::pollIntervalFor(const PollConditions& c) {
    if (c.uiVisible) return 1.5;
    const bool discharging = c.isPresent && !c.isOnAC && !c.isCharging;
    // A level no source read is not a low one.
    const int level = c.levelKnown ? c.levelPercent : 100;
    if (discharging && (level < 20 || c.cpuLoad >= 60)) return 2;
    if (discharging && (level < 40 || c.cpuLoad >= 40)) return 3;
    if (discharging) return c.balancedProfile ? 3 : 5;
    if (c.isPresent && c.isCharging) return 3;
    return c.balancedProfile ? 5 : 8;
}

void BatteryMonitor::retime() {
    // A stopped monitor stays stopped, whatever an application still in flight finds.
    if (!isRunning()) return;
    const double interval = pollInterval();
    if (lastAppliedInterval == 0 || std::abs(interval - lastAppliedInterval) > 0.45) {
        lastAppliedInterval = interval;
        startTimer();
    }
}

}  // namespace vantle
