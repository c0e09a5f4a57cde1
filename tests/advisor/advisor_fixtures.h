#pragma once

#include "advisor/system_snapshot.h"

namespace vantle::test {

// A laptop at rest, below every default threshold, on battery at 64 %.
inline SystemSnapshot calmSnapshot() {
    SystemSnapshot s;
    s.machineModel = QStringLiteral("Inspiron 14 5420");
    s.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    s.cpuName = QStringLiteral("12th Gen Intel(R) Core(TM) i7-1255U");
    s.physicalCores = 10;
    s.logicalCores = 12;
    s.efficiencyCores = 8;
    s.cpuUsage = 23.4;
    s.temperature = 61.26;
    s.tempSource = QStringLiteral("TC0P");
    s.baseClockGHz = 1.7;
    s.boostClockGHz = 2.176;
    s.packagePowerW = 9.84;
    s.gpuUsage = 12;
    s.ramUsedGB = 9.4;
    s.ramTotalGB = 15.5;
    s.ramPercent = 60.6;
    s.memoryPressure = QStringLiteral("Normal");
    s.diskUsedPercent = 71.2;
    s.diskFreeGB = 134.07;
    s.diskVolumeName = QStringLiteral("File System");
    s.batteryPresent = true;
    s.batteryLevelKnown = true;
    s.batteryPercent = 64;
    s.uptimeHours = 27.26;
    s.load1 = 1.234;
    return s;
}

}  // namespace vantle::test
