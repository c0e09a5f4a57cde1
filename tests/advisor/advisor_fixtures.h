/*
 * Supplies one fixed reading that the advisor tests copy and then alter field by field. Expected
 * strings in those tests are derived from these values, and some carry an extra digit so that
 * rounding shows.
 */
#pragma once

#include "advisor/system_snapshot.h"

namespace vantle::test {

// A laptop at rest, below every default threshold, on battery at 64 %.
inline SystemSnapshot calmSnapshot() {
    SystemSnapshot s;
    s.machineModel = QStringLiteral("Inspiron 14 5420");
    s.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    s.cpu.cpuName = QStringLiteral("12th Gen Intel(R) Core(TM) i7-1255U");
    s.cpu.physicalCores = 10;
    s.cpu.logicalCores = 12;
    // Leaves 10 - 8 = 2 performance cores for the specs answer.
    s.cpu.efficiencyCoreCount = 8;
    s.cpu.totalUsage = 23.4;
    s.cpu.temperature = 61.26;
    s.cpu.tempSource = QStringLiteral("TC0P");
    s.cpu.baseClock = 1700;  // MHz, as the monitor publishes its clocks
    s.cpu.boostClock = 2176;
    s.cpu.packagePowerWatts = 9.84;
    s.gpu.usage = 12;
    s.cpu.memoryUsedGB = 9.4;
    s.cpu.memoryTotalGB = 15.5;
    s.cpu.memoryUsedPercent = 60.6;
    s.cpu.memoryPressure = QStringLiteral("Normal");
    s.cpu.diskUsedPercent = 71.2;
    s.cpu.diskFreeGB = 134.07;
    s.cpu.diskVolumeName = QStringLiteral("File System");
    s.battery.isPresent = true;
    // A low level warns only when it is known; clearing this silences even a level of 0.
    s.battery.levelKnown = true;
    s.battery.levelPercent = 64;
    s.cpu.systemUptime = 98136;  // 27.26 h
    s.cpu.loadAverage1 = 1.234;
    return s;
}

}  // namespace vantle::test
