/*
 * Copies the monitors' published readings into one value and turns that value into the advisor's
 * texts. capture fills the struct once; the text methods read only its fields and the thresholds
 * they are given, so the figures in one text belong together even if the monitors publish again
 * meanwhile. Figures with decimals go through the figure_text helpers, which fix the digits shown,
 * while counts are printed as integers.
 */
#include "advisor/system_snapshot.h"

#include "advisor/figure_text.h"
#include "battery/battery_monitor.h"
#include "foundation/number_text.h"
#include "platform/system_identity_reader.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"

#include <QStringList>

#include <algorithm>

namespace vantle {

namespace {

// Neither name changes while the program runs: read once, so an evaluation
// reads no file of its own.
const platform::SystemIdentity& systemIdentity() {
    // A function-local static is initialised on the first call, and the language makes concurrent
    // first calls wait for it.
    static const platform::SystemIdentity identity = platform::SystemIdentityReader::read();
    return identity;
}

using figure_text::f0;
using figure_text::f1;
using figure_text::f2;
using figure_text::whole;

}  // namespace

// The monitors are needed only during the call. The result holds its own values and does not
// follow later readings.
SystemSnapshot SystemSnapshot::capture(const CPUMonitor& cpu, const GPUMonitor& gpu, const BatteryMonitor& battery,
                                       const NetworkMonitor& network) {
    SystemSnapshot s;
    const platform::SystemIdentity& identity = systemIdentity();
    // An empty model name leaves the member's default, "Computer", in place, so the texts have a
    // machine name to show.
    if (!identity.machineModel.isEmpty()) s.machineModel = identity.machineModel;
    s.osVersion = identity.osVersion;
    s.cpu = cpu.snapshot();
    s.gpu = gpu.snapshot();
    s.battery = battery.snapshot();
    s.network = network.snapshot();
    return s;
}

QString SystemSnapshot::thermalStateName() const { return CPUMonitor::thermalStateText(cpu.thermalState); }

// With 10 physical cores of which 4 are efficiency cores this gives 6. The lower bound matters
// when the counts disagree: 0 physical and 4 efficiency gives 0, not -4.
int SystemSnapshot::performanceCores() const { return std::max(cpu.physicalCores - cpu.efficiencyCoreCount, 0); }

QString SystemSnapshot::summary() const {
    // Without a chip name the machine model opens the first line, so it never starts with the bare
    // separator.
    const QString name = cpu.cpuName.isEmpty() ? machineModel : cpu.cpuName;
    // With 8 physical cores, 2 of them efficiency cores, the second line begins "6P+2E cores".
    return name + QStringLiteral(" · ") + machineModel + u'\n' + QString::number(performanceCores()) +
           QStringLiteral("P+") + QString::number(cpu.efficiencyCoreCount) + QStringLiteral("E cores · ") +
           f1(cpu.memoryTotalGB) + QStringLiteral(" GB RAM\n") + osVersion;
}

QString SystemSnapshot::specsText() const {
    // These nine lines appear in each answer, whatever the readings. The ones appended below
    // depend on the hardware present or on the current state.
    QStringList lines{
        QStringLiteral("Machine: ") + machineModel,
        QStringLiteral("Chip: ") + cpu.cpuName,
        QStringLiteral("Cores: ") + QString::number(performanceCores()) + QStringLiteral(" performance + ") +
            QString::number(cpu.efficiencyCoreCount) + QStringLiteral(" efficiency (") +
            QString::number(cpu.logicalCores) + QStringLiteral(" logical)"),
        QStringLiteral("Clock: ") + f2(baseClockGHz()) + QStringLiteral("–") + f2(boostClockGHz()) +
            QStringLiteral(" GHz"),
        QStringLiteral("RAM: ") + f1(cpu.memoryUsedGB) + QStringLiteral(" / ") + f1(cpu.memoryTotalGB) +
            QStringLiteral(" GB (") + f0(cpu.memoryUsedPercent) + QStringLiteral("%) · pressure ") + cpu.memoryPressure,
        QStringLiteral("Storage: ") + cpu.diskVolumeName + QStringLiteral(" · ") + f0(cpu.diskUsedPercent) +
            QStringLiteral("% used · ") + f1(cpu.diskFreeGB) + QStringLiteral(" GB free"),
        QStringLiteral("Temp: ") + f1(cpu.temperature) + QStringLiteral("°C via ") + cpu.tempSource +
            QStringLiteral(" · Linux thermal ") + thermalStateName(),
        QStringLiteral("CPU: ") + f0(cpu.totalUsage) + QStringLiteral("% · GPU: ") + f0(gpu.usage) +
            QStringLiteral("% · package ") + f1(cpu.packagePowerWatts) + QStringLiteral(" W"),
        QStringLiteral("Load (1m): ") + f2(cpu.loadAverage1) + QStringLiteral(" · uptime ") + f1(uptimeHours()) +
            QStringLiteral(" h"),
    };
    if (battery.isPresent) {
        // The order decides: a battery that charges while on AC reads "AC power", and "charging"
        // appears only when the AC flag is not set.
        const QString state = battery.isOnAC       ? QStringLiteral("AC power")
                              : battery.isCharging ? QStringLiteral("charging")
                                                   : QStringLiteral("battery");
        lines.append(QStringLiteral("Battery: ") + QString::number(battery.levelPercent) + QStringLiteral("% (") +
                     state + u')');
    }
    if (cpu.isLowPowerModeEnabled) {
        lines.append(QStringLiteral("Power saver: ON — Linux may reduce CPU clocks and background activity"));
    }
    // One direction above the limit is enough, and then both are shown. The limit suits the single
    // decimal: a rate of 0.04 would print as zero.
    if (network.downloadMbps > 0.05 || network.uploadMbps > 0.05) {
        lines.append(QStringLiteral("Network: ↓") + f1(network.downloadMbps) + QStringLiteral(" ↑") +
                     f1(network.uploadMbps) + QStringLiteral(" Mbps"));
    }
    if (cpu.smcSensorCount >= 1) {
        lines.append(QStringLiteral("SMC sensors: ") + QString::number(cpu.smcSensorCount) +
                     QStringLiteral(" temperature keys resolved"));
    }
    return lines.join(u'\n');
}

QString SystemSnapshot::temperatureReport(const AdvisorThresholds& thresholds) const {
    QString status;
    // The critical limit is tested first because a reading above it normally passes the warning
    // limit too. With limits of 80 and 95, a reading of 95 is critical, 80 is a warning, and 79.9
    // falls through to the system's thermal state. Both limits are inclusive, and the thermal
    // state never overrides a limit that was reached.
    if (cpu.temperature >= thresholds.tempCritical) {
        status = QStringLiteral("Status: CRITICAL — reduce load, improve airflow, or pause heavy tasks.");
    } else if (cpu.temperature >= thresholds.tempWarning) {
        status = QStringLiteral("Status: above your warning threshold — watch for throttling.");
    } else if (isThermalStateElevated()) {
        status = QStringLiteral(
            "Status: Linux reports elevated thermal pressure even though the gauge is below your custom limits.");
    } else {
        status = QStringLiteral("Status: within your configured limits.");
    }
    QString report = QStringLiteral("CPU temperature: ") + f1(cpu.temperature) + QStringLiteral("°C (") +
                     cpu.tempSource + QStringLiteral(")\nLinux thermal state: ") + thermalStateName() +
                     QStringLiteral("\nYour limits: warn ") + whole(thresholds.tempWarning) +
                     QStringLiteral("°C · critical ") + whole(thresholds.tempCritical) + QStringLiteral("°C\n") +
                     status;
    // The note only qualifies the reading. The status above was chosen from the same temperature,
    // estimated or not.
    if (CPUSnapshot::isEstimateSource(cpu.tempSource)) {
        report += QStringLiteral("\nNote: reading is interpolated — SMC keys unavailable or low on this sample.");
    }
    return report;
}

}  // namespace vantle
