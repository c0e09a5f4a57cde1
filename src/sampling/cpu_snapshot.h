#pragma once

#include "foundation/reading.h"
#include "platform/thermal_state.h"
#include "sampling/core_info.h"

#include <QList>
#include <QString>

#include <limits>

namespace vantle {

// The CPU monitor's readings at one moment, each under the name of the
// getter that reads it (histories aside: they follow the UI's visibility).
// Starts as the monitor's readings before its first tick. Units: percent, °C,
// MHz, GiB, W, seconds.
struct CPUSnapshot {
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

    double totalUsage = 0;
    double temperature = 0;
    platform::ThermalState thermalState = platform::ThermalState::Nominal;
    double baseClock = 0;
    double boostClock = 0;
    QList<CoreInfo> cores;
    QString cpuName = QStringLiteral("Processor");
    int physicalCores = 0;
    int logicalCores = 0;
    // Memory not read yet is unknown (NaN), shown "—" like every unknown reading.
    Reading memoryUsedGB{kUnknown};
    Reading memoryFreeGB{kUnknown};
    Reading memoryTotalGB{kUnknown};
    Reading memoryUsedPercent{kUnknown};
    double diskUsedGB = 0;
    double diskFreeGB = 0;
    double diskTotalGB = 0;
    double diskUsedPercent = 0;
    QString diskVolumeName = QStringLiteral("File System");
    QString tempSource = QStringLiteral("Thermal Estimate");
    int smcSensorCount = 0;
    QString clockSource = QStringLiteral("Model Estimate");
    double packagePowerWatts = 0;
    double gpuPowerWatts = 0;
    double anePowerWatts = 0;
    double socPowerWatts = 0;
    QString packagePowerSource = QStringLiteral("Load estimate");
    // A load average or uptime the system gave out of range is unknown.
    Reading loadAverage1;
    Reading loadAverage5;
    Reading loadAverage15;
    Reading systemUptime;
    Reading memoryWiredGB{kUnknown};
    Reading memoryCompressedGB{kUnknown};
    Reading memorySwapGB{kUnknown};
    QString memoryPressure = QStringLiteral("Normal");
    int efficiencyCoreCount = 0;
    bool isLowPowerModeEnabled = false;
    // The temperature is an estimate (`isEstimatedTemperature`), decided once
    // with `tempSource` so the status text's "~" costs a flag, not a search.
    // `CPUMonitor::isTemperatureEstimated()` reads it; it changes only with
    // `tempSource`.
    bool temperatureEstimated = true;

    // Its source says so, or the platform stands in for a macOS that has no
    // sensors to read. The status text's "~" and the Monitor tab's banner
    // follow this one rule.
    static bool isEstimatedTemperature(QStringView tempSource);
    // Whether a temperature source text names an estimate rather than a sensor.
    static bool isEstimateSource(QStringView tempSource);

    bool operator==(const CPUSnapshot&) const = default;
};

}  // namespace vantle
