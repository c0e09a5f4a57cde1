// The main-thread step that ends every tick: temperature, thermal state, the
// power estimate and the clock estimates.
#include "sampling/cpu_monitor.h"

#include "foundation/vantle_platform.h"
#include "sampling/gpu_monitor.h"
#include "sampling/monitor_activity.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantle {

using platform::ThermalState;

double CPUMonitor::referencePowerWatts(const QString& cpuName) {
    // Asked twice per power sample with the same brand string; splitting it is
    // most of what a sample costs, so the last answer is kept.
    thread_local QString lastName;
    thread_local double lastWatts = 0;
    if (lastWatts > 0 && cpuName == lastName) return lastWatts;
    // Whole words: the "pro" of "Processor" in most brand strings is no Pro chip.
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    const QStringList words = cpuName.toLower().split(separators, Qt::SkipEmptyParts);
    double watts = 22;
    if (words.contains(QLatin1String("ultra"))) watts = 60;
    else if (words.contains(QLatin1String("max"))) watts = 40;
    else if (words.contains(QLatin1String("pro"))) watts = 30;
    lastName = cpuName;
    lastWatts = watts;
    return watts;
}

double CPUMonitor::estimatePackageWatts(const QString& cpuName, ThermalState state, bool lowPowerMode,
                                        double cpuLoad, double baseClock, double effectiveClock, double gpuLoad) {
    const double ref = referencePowerWatts(cpuName);
    const double clockFactor = baseClock > 0 ? std::min(effectiveClock / baseClock, 1.22) : 1.0;
    double watts = (ref - 2.4) * std::pow(loadFraction(cpuLoad), 0.92) * clockFactor + 2.4 +
                   std::min(loadFraction(gpuLoad) * 22, 18.0);
    switch (state) {
    case ThermalState::Fair: watts *= 1.03; break;
    case ThermalState::Serious: watts *= 1.07; break;
    case ThermalState::Critical: watts *= 1.12; break;
    case ThermalState::Nominal: break;
    }
    if (lowPowerMode) watts *= 0.82;
    return std::max(watts, 2.4);
}

void CPUMonitor::samplePower(const SensorSample& sample) {
    const double usage = m_totalUsage;
    const double gpuLoad = GPUMonitor::shared().usage();
    const TemperatureChoice choice = selectTemperature(usage, gpuLoad, sample.thermalState, sample.readings);
    double value = choice.celsius;
    if (m_hasSmoothedSamples) {
        // Rises are followed fast, falls slowly.
        const double alpha = (choice.celsius > m_smoothedTemperature + 0.4 || usage >= 50) ? 0.78
                             : usage >= 25                                                 ? 0.58
                                                                                           : 0.48;
        value = choice.celsius * alpha + m_smoothedTemperature * (1 - alpha);
    }
    m_smoothedTemperature = std::clamp(value, 15.0, 112.0);

    const double effectiveClock = m_baseClock * (1 + 0.28 * usage / 100);
    const double estimate = estimatePackageWatts(m_cpuName, sample.thermalState, sample.isLowPowerModeEnabled, usage,
                                                 m_baseClock, effectiveClock, gpuLoad);
    const double cap = 1.15 * referencePowerWatts(m_cpuName);

    // Plain assignments, each announced on every tick.
    const bool newerSystem = VantlePlatform::isMacOS26OrLater();
    m_isLowPowerModeEnabled = sample.isLowPowerModeEnabled;
    Q_EMIT isLowPowerModeEnabledChanged();
    m_thermalState = sample.thermalState;
    Q_EMIT thermalStateChanged();
    m_tempSource = newerSystem ? kNewerSystemSource : choice.source;
    Q_EMIT tempSourceChanged();
    m_smcSensorCount = newerSystem ? 0 : static_cast<int>(sample.readings.size());
    Q_EMIT smcSensorCountChanged();
    m_temperature = m_smoothedTemperature;
    Q_EMIT temperatureChanged();
    m_boostClock = effectiveClock;
    Q_EMIT boostClockChanged();

    // No energy counter is read: every figure is the load estimate.
    m_packagePowerWatts = std::min(cap, estimate);
    Q_EMIT packagePowerWattsChanged();
    m_gpuPowerWatts = 0;
    Q_EMIT gpuPowerWattsChanged();
    m_anePowerWatts = 0;
    Q_EMIT anePowerWattsChanged();
    m_socPowerWatts = m_packagePowerWatts;
    Q_EMIT socPowerWattsChanged();
    m_packagePowerSource = QStringLiteral("Load estimate");
    Q_EMIT packagePowerSourceChanged();

    if (!MonitorActivity::isUIVisible()) return;
    m_powerRing.append(m_packagePowerWatts);
    m_powerHistory = m_powerRing.toArray();
    Q_EMIT powerHistoryChanged();
    if (m_cores.isEmpty()) return;
    // Each core's clock: the base clock raised by up to 28 % at its full load.
    for (CoreInfo& core : m_cores) core.clockMHz = m_baseClock + (1.28 * m_baseClock - m_baseClock) * core.usage / 100;
    Q_EMIT coresChanged();
}

void CPUMonitor::publishLowPowerMode(bool enabled) {
    m_isLowPowerModeEnabled = enabled;
    Q_EMIT isLowPowerModeEnabledChanged();
}

}  // namespace vantle
