#pragma once

#include "advisor/advisor_thresholds.h"
#include "battery/battery_snapshot.h"
#include "platform/thermal_state.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/gpu_snapshot.h"
#include "sampling/network_snapshot.h"

#include <QString>

namespace vantle {

class BatteryMonitor;
class CPUMonitor;
class GPUMonitor;
class NetworkMonitor;

// One frozen copy of the live readings the advisor reasons about, so that a
// warning or an answer comes from one consistent set of values: the monitors'
// published snapshots, whole.
struct SystemSnapshot {
    QString machineModel = QStringLiteral("Computer");
    QString osVersion;
    CPUSnapshot cpu;
    GPUSnapshot gpu;
    BatterySnapshot battery;
    NetworkSnapshot network;

    // The monitors' published snapshots, read once each on the main thread;
    // the machine's and system's names are read once per process.
    static SystemSnapshot capture(const CPUMonitor& cpu, const GPUMonitor& gpu, const BatteryMonitor& battery,
                                  const NetworkMonitor& network);

    // The CPU monitor publishes its clocks in MHz and its uptime in seconds.
    double baseClockGHz() const { return cpu.baseClock / 1000; }
    double boostClockGHz() const { return cpu.boostClock / 1000; }
    double uptimeHours() const { return cpu.systemUptime / 3600; }

    // "NOMINAL", "FAIR", "SERIOUS", "CRITICAL".
    QString thermalStateName() const;
    bool isThermalStateElevated() const { return cpu.thermalState >= platform::ThermalState::Serious; }
    // Cores that are not efficiency cores: the physical count includes them.
    int performanceCores() const;

    // Three lines for the greeting.
    QString summary() const;
    // The answer to questions about the machine.
    QString specsText() const;
    QString temperatureReport(const AdvisorThresholds& thresholds) const;
};

}  // namespace vantle
