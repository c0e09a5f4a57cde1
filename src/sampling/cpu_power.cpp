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

double CPUMonitor::estimatePackageWatts(const QString& cpuName, ThermalState state, bool lowPowerMode, double cpuLoad,
                                        double baseClock, double effectiveClock, double gpuLoad) {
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
    CPUSnapshot next = m_published.get();
    const int moved = takePower(next, sample);
    publish(std::move(next), moved);
}

int CPUMonitor::takePower(CPUSnapshot& next, const SensorSample& sample) {
    const double usage = next.totalUsage;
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

    const double effectiveClock = next.baseClock * (1 + 0.28 * usage / 100);
    const double estimate = estimatePackageWatts(next.cpuName, sample.thermalState, sample.isLowPowerModeEnabled, usage,
                                                 next.baseClock, effectiveClock, gpuLoad);
    const double cap = 1.15 * referencePowerWatts(next.cpuName);

    const bool newerSystem = VantlePlatform::isMacOS26OrLater();
    next.isLowPowerModeEnabled = sample.isLowPowerModeEnabled;
    next.thermalState = sample.thermalState;
    next.tempSource = newerSystem ? kNewerSystemSource : choice.source;
    next.temperatureEstimated = CPUSnapshot::isEstimatedTemperature(next.tempSource);
    next.smcSensorCount = newerSystem ? 0 : static_cast<int>(sample.readings.size());
    next.temperature = m_smoothedTemperature;
    next.boostClock = effectiveClock;

    // No energy counter is read: every figure is the load estimate.
    next.packagePowerWatts = std::min(cap, estimate);
    next.gpuPowerWatts = 0;
    next.anePowerWatts = 0;
    next.socPowerWatts = next.packagePowerWatts;
    next.packagePowerSource = QStringLiteral("Load estimate");

    if (!MonitorActivity::isUIVisible()) return 0;
    m_powerHistory.append(next.packagePowerWatts);
    m_powerHistory.publish();
    // Each core's clock: the base clock raised by up to 28 % at its full load.
    for (CoreInfo& core : next.cores)
        core.clockMHz = next.baseClock + (1.28 * next.baseClock - next.baseClock) * core.usage / 100;
    return powerHistoryMoved;
}

void CPUMonitor::publishLowPowerMode(bool enabled) {
    CPUSnapshot next = m_published.get();
    next.isLowPowerModeEnabled = enabled;
    publish(std::move(next), 0);
}

}  // namespace vantle
