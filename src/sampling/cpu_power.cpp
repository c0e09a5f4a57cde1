// The main-thread step that ends every tick: temperature, thermal state and
// the power figures.
#include "sampling/cpu_monitor.h"

#include "foundation/vantle_platform.h"
#include "sampling/gpu_monitor.h"

#include <algorithm>

namespace vantle {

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

    const bool newerSystem = VantlePlatform::isMacOS26OrLater();
    m_thermalState = sample.thermalState;
    Q_EMIT thermalStateChanged();
    m_tempSource = newerSystem ? kNewerSystemSource : choice.source;
    Q_EMIT tempSourceChanged();
    m_smcSensorCount = newerSystem ? 0 : static_cast<int>(sample.readings.size());
    Q_EMIT smcSensorCountChanged();
    m_temperature = m_smoothedTemperature;
    Q_EMIT temperatureChanged();
}

}  // namespace vantle
