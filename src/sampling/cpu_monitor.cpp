/*
 * Sets up the CPU monitor, decides how often it samples and formats the uptime. Construction
 * describes the processor from the system's hardware information and publishes that as the first
 * snapshot, so views have names, core counts and a clock before any tick. The interval policies
 * are pure functions of the sampling conditions, with thin wrappers that pass in the current ones.
 * When sampling starts, the poll interval is taken from the policy again and the histories are
 * fitted to the visibility.
 */
#include "sampling/cpu_monitor.h"

#include "platform/hardware_info_reader.h"
#include "platform/paths.h"
#include "sampling/monitor_activity.h"

#include <cmath>

namespace vantle {

CPUMonitor& CPUMonitor::shared() {
    // Kept for the life of the process.
    static CPUMonitor* instance = new CPUMonitor;
    return *instance;
}

// For the real root the shared SMC reader is used, for any other root an own one. m_smc refers to
// whichever was chosen, so m_ownSmc has to be initialized before it, which the member order in the
// class ensures.
CPUMonitor::CPUMonitor(const QString& root, const QString& homeFolder)
    : SamplingMonitor(QStringLiteral("kelvas.cpu.monitor")),
      m_root(root),
      m_homeFolder(homeFolder.isEmpty() ? platform::Paths::home() : homeFolder),
      m_ticksReader(root),
      m_memoryReader(root),
      m_pressureReader(root),
      m_loadReader(root),
      m_volumeReader(root),
      m_ownSmc(root == QLatin1String("/") ? nullptr : std::make_unique<SMCReader>(root)),
      m_smc(m_ownSmc ? *m_ownSmc : SMCReader::shared()),
      m_thermalReader(root),
      m_lowPowerReader(root) {
    m_pollInterval = desiredPollInterval();
    // Nobody follows a monitor under construction: nothing to tell.
    static_cast<void>(m_published.take(hardwareSnapshot()));
}

// Called from this destructor's body, while the readers and histories a pass uses still exist;
// they are destroyed after it.
CPUMonitor::~CPUMonitor() { shutDown(); }

// Fills what is known without sampling and puts fallbacks where the system tells nothing. Besides
// building the snapshot it stores the memory size in m_cachedMemsizeGB.
CPUSnapshot CPUMonitor::hardwareSnapshot() {
    const platform::HardwareInfo info = platform::HardwareInfoReader::read(m_root);
    CPUSnapshot s;
    if (info.brandString && !info.brandString->isEmpty()) s.cpuName = *info.brandString;
    // The bare word "Processor" tells nothing, so the model is added in parentheses.
    if (s.cpuName == QLatin1String("Processor")) s.cpuName = "Processor (" + info.model.value_or(QString()) + ")";
    s.physicalCores = info.physicalCores.value_or(0);
    s.logicalCores = info.logicalCores.value_or(0);
    // The views take this many leading entries of `cores` for efficiency cores.
    s.efficiencyCoreCount = info.leadingEfficiencyCores;
    if (info.baseClockHz && *info.baseClockHz != 0) {
        // Hertz to megahertz: 3,200,000,000 becomes 3200.
        s.baseClock = static_cast<double>(*info.baseClockHz) / 1'000'000.0;
        s.clockSource = info.baseClockSource;
    } else {
        const QString model = info.model.value_or(QString()).toLower();
        // The tests run in order and the first match wins; a model matching neither, an empty one
        // included, gets 3200.
        s.baseClock = model.contains("m3") ? 4050 : model.contains("m2") ? 3490 : 3200;
        s.clockSource = QStringLiteral("Model table");
    }
    s.cores.clear();
    // An unknown core count of 0 still gives one core, so the list is never empty. Each core
    // starts idle at the base clock.
    for (int i = 0; i < std::max(s.logicalCores, 1); ++i) s.cores.append(CoreInfo{i, 0, s.baseClock});
    if (info.memoryBytes && *info.memoryBytes != 0) {
        m_cachedMemsizeGB = static_cast<double>(*info.memoryBytes) / kBytesPerGiB;
        s.memoryTotalGB = m_cachedMemsizeGB;
    }
    return s;
}

void CPUMonitor::starting() {
    applyVisibilityToHistories();
    m_pollInterval = desiredPollInterval();
}

void CPUMonitor::setPollInterval(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) return;
    // From 1.5, a request for 1.505 changes nothing, while 2.0 goes on to a restart.
    if (std::fabs(seconds - m_pollInterval) <= 0.01) return;
    // This value does not last: starting() overwrites it with what the policy says.
    m_pollInterval = seconds;
    start();
}

void CPUMonitor::applyVisibilityToHistories() {
    // Each history is signalled on its own, and only if the visibility really changed its
    // contents.
    if (m_usageHistory.applyVisibility()) Q_EMIT usageHistoryChanged();
    if (m_powerHistory.applyVisibility()) Q_EMIT powerHistoryChanged();
    if (m_memoryHistory.applyVisibility()) Q_EMIT memoryHistoryChanged();
}

double CPUMonitor::pollIntervalFor(const SamplingConditions& c) {
    if (c.forceHighSampleRate || c.uiVisible || c.buildBoosting) return 0.5;
    if (c.yieldingToPeer) return c.balancedProfile ? 1.5 : 2.0;
    return c.balancedProfile ? 1.0 : 1.5;
}

// Forced high rates and build boosts play no part here; they speed up the poll but not the memory
// readings.
double CPUMonitor::memorySampleIntervalFor(const SamplingConditions& c) {
    if (c.uiVisible) return 1;
    if (c.yieldingToPeer) return 6;
    return c.balancedProfile ? 2 : 4;
}

double CPUMonitor::diskSampleIntervalFor(const SamplingConditions& c) {
    if (c.uiVisible) return 1;
    if (c.yieldingToPeer) return 8;
    return 4;
}

double CPUMonitor::sensorSampleIntervalFor(const SamplingConditions& c) {
    if (c.uiVisible) return 1;
    return c.balancedProfile ? 2 : 3;
}

// The conditions are read on each call and not kept, so two calls may give different answers.
double CPUMonitor::desiredPollInterval() { return pollIntervalFor(SamplingConditions::current()); }
double CPUMonitor::memorySampleInterval() { return memorySampleIntervalFor(SamplingConditions::current()); }
double CPUMonitor::diskSampleInterval() { return diskSampleIntervalFor(SamplingConditions::current()); }
double CPUMonitor::sensorSampleInterval() { return sensorSampleIntervalFor(SamplingConditions::current()); }
int CPUMonitor::historyCapacity() { return ReadingHistory<double>::capacityWhileVisible(kHistoryLength); }

QString CPUMonitor::formatUptime(double seconds) {
    // Inside its range before it becomes an integer: a cast of 1e300 is undefined.
    if (!(seconds >= 0 && seconds <= platform::LoadAverageReader::kMaxUptimeSeconds)) return QStringLiteral("—");
    const auto s = static_cast<long long>(seconds);
    // 93784 s gives 1 day; the remaining 7384 s hold 2 hours, and the 184 s left after whole hours
    // hold 3 minutes: "1d 2h 3m". Seconds are dropped, so 59 s reads "0m".
    const long long days = s / 86400;
    const long long hours = (s % 86400) / 3600;
    const long long minutes = (s % 3600) / 60;
    if (days >= 1) return QString("%1d %2h %3m").arg(days).arg(hours).arg(minutes);
    if (hours >= 1) return QString("%1h %2m").arg(hours).arg(minutes);
    return QString("%1m").arg(minutes);
}

}  // namespace vantle
