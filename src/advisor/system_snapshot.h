#pragma once

#include "advisor/advisor_thresholds.h"
#include "platform/thermal_state.h"

#include <QString>

namespace vantle {

class BatteryMonitor;
class CPUMonitor;
class GPUMonitor;
class NetworkMonitor;

// One frozen copy of the live readings the advisor reasons about, so that a
// warning or an answer comes from one consistent set of values. Copies only.
struct SystemSnapshot {
    QString machineModel = QStringLiteral("Computer");
    QString osVersion;
    QString cpuName;
    int physicalCores = 0;
    int logicalCores = 0;
    int efficiencyCores = 0;
    double cpuUsage = 0;
    double temperature = 0;
    QString tempSource;
    platform::ThermalState thermalState = platform::ThermalState::Nominal;
    int smcSensorCount = 0;
    double baseClockGHz = 0;
    double boostClockGHz = 0;
    double packagePowerW = 0;
    double gpuUsage = 0;
    double ramUsedGB = 0;
    double ramTotalGB = 0;
    double ramPercent = 0;
    QString memoryPressure;
    double diskUsedPercent = 0;
    double diskFreeGB = 0;
    QString diskVolumeName;
    bool batteryPresent = false;
    // False while no source really read the level (it is then no reason to warn).
    bool batteryLevelKnown = false;
    int batteryPercent = 0;
    bool batteryCharging = false;
    bool batteryOnAC = false;
    bool lowPowerModeEnabled = false;
    double networkDownMbps = 0;
    double networkUpMbps = 0;
    double uptimeHours = 0;
    double load1 = 0;

    // The monitors' published values, read once each on the main thread; the
    // machine's and system's names are read once per process.
    static SystemSnapshot capture(const CPUMonitor& cpu, const GPUMonitor& gpu, const BatteryMonitor& battery,
                                  const NetworkMonitor& network);

    // "NOMINAL", "FAIR", "SERIOUS", "CRITICAL".
    QString thermalStateName() const;
    bool isThermalStateElevated() const { return thermalState >= platform::ThermalState::Serious; }
    // Cores that are not efficiency cores: the physical count includes them.
    int performanceCores() const;

    // Three lines for the greeting.
    QString summary() const;
    // The answer to questions about the machine.
    QString specsText() const;
    QString temperatureReport(const AdvisorThresholds& thresholds) const;
};

}  // namespace vantle
