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
    static const platform::SystemIdentity identity = platform::SystemIdentityReader::read();
    return identity;
}

using figure_text::f0;
using figure_text::f1;
using figure_text::f2;
using figure_text::whole;

}  // namespace

SystemSnapshot SystemSnapshot::capture(const CPUMonitor& cpu, const GPUMonitor& gpu, const BatteryMonitor& battery,
                                       const NetworkMonitor& network) {
    SystemSnapshot s;
    const platform::SystemIdentity& identity = systemIdentity();
    if (!identity.machineModel.isEmpty()) s.machineModel = identity.machineModel;
    s.osVersion = identity.osVersion;
    s.cpuName = cpu.cpuName();
    s.physicalCores = cpu.physicalCores();
    s.logicalCores = cpu.logicalCores();
    s.efficiencyCores = cpu.efficiencyCoreCount();
    s.cpuUsage = cpu.totalUsage();
    s.temperature = cpu.temperature();
    s.tempSource = cpu.tempSource();
    s.thermalState = cpu.thermalState();
    s.smcSensorCount = cpu.smcSensorCount();
    // The monitor publishes its clocks in MHz.
    s.baseClockGHz = cpu.baseClock() / 1000;
    s.boostClockGHz = cpu.boostClock() / 1000;
    s.packagePowerW = cpu.packagePowerWatts();
    s.gpuUsage = gpu.usage();
    s.ramUsedGB = cpu.memoryUsedGB();
    s.ramTotalGB = cpu.memoryTotalGB();
    s.ramPercent = cpu.memoryUsedPercent();
    s.memoryPressure = cpu.memoryPressure();
    s.diskUsedPercent = cpu.diskUsedPercent();
    s.diskFreeGB = cpu.diskFreeGB();
    s.diskVolumeName = cpu.diskVolumeName();
    s.batteryPresent = battery.isPresent();
    s.batteryLevelKnown = battery.isLevelKnown();
    s.batteryPercent = battery.levelPercent();
    s.batteryCharging = battery.isCharging();
    s.batteryOnAC = battery.isOnAC();
    s.lowPowerModeEnabled = cpu.isLowPowerModeEnabled();
    s.networkDownMbps = network.downloadMbps();
    s.networkUpMbps = network.uploadMbps();
    s.uptimeHours = cpu.systemUptime() / 3600;
    s.load1 = cpu.loadAverage1();
    return s;
}

QString SystemSnapshot::thermalStateName() const { return CPUMonitor::thermalStateText(thermalState); }

int SystemSnapshot::performanceCores() const { return std::max(physicalCores - efficiencyCores, 0); }

QString SystemSnapshot::summary() const {
    const QString name = cpuName.isEmpty() ? machineModel : cpuName;
    return name + QStringLiteral(" · ") + machineModel + u'\n' + QString::number(performanceCores()) +
           QStringLiteral("P+") + QString::number(efficiencyCores) + QStringLiteral("E cores · ") + f1(ramTotalGB) +
           QStringLiteral(" GB RAM\n") + osVersion;
}

QString SystemSnapshot::specsText() const {
    QStringList lines{
        QStringLiteral("Machine: ") + machineModel,
        QStringLiteral("Chip: ") + cpuName,
        QStringLiteral("Cores: ") + QString::number(performanceCores()) + QStringLiteral(" performance + ") +
            QString::number(efficiencyCores) + QStringLiteral(" efficiency (") + QString::number(logicalCores) +
            QStringLiteral(" logical)"),
        QStringLiteral("Clock: ") + f2(baseClockGHz) + QStringLiteral("–") + f2(boostClockGHz) + QStringLiteral(" GHz"),
        QStringLiteral("RAM: ") + f1(ramUsedGB) + QStringLiteral(" / ") + f1(ramTotalGB) + QStringLiteral(" GB (") +
            f0(ramPercent) + QStringLiteral("%) · pressure ") + memoryPressure,
        QStringLiteral("Storage: ") + diskVolumeName + QStringLiteral(" · ") + f0(diskUsedPercent) +
            QStringLiteral("% used · ") + f1(diskFreeGB) + QStringLiteral(" GB free"),
        QStringLiteral("Temp: ") + f1(temperature) + QStringLiteral("°C via ") + tempSource +
            QStringLiteral(" · Linux thermal ") + thermalStateName(),
        QStringLiteral("CPU: ") + f0(cpuUsage) + QStringLiteral("% · GPU: ") + f0(gpuUsage) +
            QStringLiteral("% · package ") + f1(packagePowerW) + QStringLiteral(" W"),
        QStringLiteral("Load (1m): ") + f2(load1) + QStringLiteral(" · uptime ") + f1(uptimeHours) +
            QStringLiteral(" h"),
    };
    if (batteryPresent) {
        const QString state = batteryOnAC       ? QStringLiteral("AC power")
                              : batteryCharging ? QStringLiteral("charging")
                                                : QStringLiteral("battery");
        lines.append(QStringLiteral("Battery: ") + QString::number(batteryPercent) + QStringLiteral("% (") + state +
                     u')');
    }
    if (lowPowerModeEnabled) {
        lines.append(QStringLiteral("Power saver: ON — Linux may reduce CPU clocks and background activity"));
    }
    if (networkDownMbps > 0.05 || networkUpMbps > 0.05) {
        lines.append(QStringLiteral("Network: ↓") + f1(networkDownMbps) + QStringLiteral(" ↑") + f1(networkUpMbps) +
                     QStringLiteral(" Mbps"));
    }
    if (smcSensorCount >= 1) {
        lines.append(QStringLiteral("SMC sensors: ") + QString::number(smcSensorCount) +
                     QStringLiteral(" temperature keys resolved"));
    }
    return lines.join(u'\n');
}

QString SystemSnapshot::temperatureReport(const AdvisorThresholds& thresholds) const {
    QString status;
    if (temperature >= thresholds.tempCritical) {
        status = QStringLiteral("Status: CRITICAL — reduce load, improve airflow, or pause heavy tasks.");
    } else if (temperature >= thresholds.tempWarning) {
        status = QStringLiteral("Status: above your warning threshold — watch for throttling.");
    } else if (isThermalStateElevated()) {
        status = QStringLiteral(
            "Status: Linux reports elevated thermal pressure even though the gauge is below your custom limits.");
    } else {
        status = QStringLiteral("Status: within your configured limits.");
    }
    QString report = QStringLiteral("CPU temperature: ") + f1(temperature) + QStringLiteral("°C (") + tempSource +
                     QStringLiteral(")\nLinux thermal state: ") + thermalStateName() +
                     QStringLiteral("\nYour limits: warn ") + whole(thresholds.tempWarning) +
                     QStringLiteral("°C · critical ") + whole(thresholds.tempCritical) + QStringLiteral("°C\n") +
                     status;
    if (CPUMonitor::isEstimateSource(tempSource)) {
        report += QStringLiteral("\nNote: reading is interpolated — SMC keys unavailable or low on this sample.");
    }
    return report;
}

}  // namespace vantle
