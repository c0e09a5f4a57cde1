/*
 * Checks the texts SystemSnapshot derives from its readings, and that a capture holds what the
 * monitors publish. The text tests copy calmSnapshot, change a few fields and compare the wording,
 * so each depends on the fixed values of that calm state. The report tests split the text at line
 * breaks and address lines by position, which makes the order of lines part of what is checked.
 * The capture test instead samples fixture monitors first and compares the captured parts with
 * each monitor's own snapshot.
 */
#include "advisor/system_snapshot.h"

#include "sampling/gpu_monitor.h"

#include "advisor/advisor_fixtures.h"
#include "support/fixture_monitors.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::calmSnapshot;

TEST(SystemSnapshotTexts, SummaryCountsTheRealEfficiencyCores) {
    SystemSnapshot s = calmSnapshot();
    EXPECT_EQ(s.summary(),
              "12th Gen Intel(R) Core(TM) i7-1255U · Inspiron 14 5420\n2P+8E cores · 15.5 GB RAM\n"
              "Debian GNU/Linux 12 (bookworm)");
    // 8 cores with 16 threads and no efficiency cores is no "8P+8E".
    s.cpu.physicalCores = 8;
    // Performance cores are the physical cores less the efficiency cores, so 8 - 0 gives 8P; the
    // 16 threads play no part.
    s.cpu.logicalCores = 16;
    s.cpu.efficiencyCoreCount = 0;
    // Without a chip name the machine model takes its place, which is why the model appears twice
    // in the first line.
    s.cpu.cpuName.clear();
    EXPECT_TRUE(s.summary().startsWith("Inspiron 14 5420 · Inspiron 14 5420\n8P+0E cores"))
        << s.summary().toStdString();
    // 8 physical less 12 efficiency cores would be -4, and the text stops at 0P.
    s.cpu.efficiencyCoreCount = 12;  // never a negative count
    EXPECT_TRUE(s.summary().contains("\n0P+12E cores"));
}

TEST(SystemSnapshotTexts, SpecsTextHasNineLinesAndItsConditionalOnes) {
    SystemSnapshot s = calmSnapshot();
    // With no battery the text has only its nine fixed lines; the cases below start from this
    // state.
    s.battery.isPresent = false;
    EXPECT_EQ(s.specsText(),
              "Machine: Inspiron 14 5420\n"
              "Chip: 12th Gen Intel(R) Core(TM) i7-1255U\n"
              "Cores: 2 performance + 8 efficiency (12 logical)\n"
              "Clock: 1.70–2.18 GHz\n"
              "RAM: 9.4 / 15.5 GB (61%) · pressure Normal\n"
              "Storage: File System · 71% used · 134.1 GB free\n"
              "Temp: 61.3°C via TC0P · Linux thermal NOMINAL\n"
              "CPU: 23% · GPU: 12% · package 9.8 W\n"
              "Load (1m): 1.23 · uptime 27.3 h");

    // Each case adds at most one line. AC power wins over charging when both are set. Network
    // rates of 0.05 add nothing, while 0.06 in one direction is enough and prints as 0.1.
    const struct {
        const char* name;
        std::function<void(SystemSnapshot&)> change;
        QString line;  // the one line added, empty for none
    } cases[] = {
        {"battery on AC while charging",
         [](auto& x) { x.battery.isPresent = true, x.battery.isOnAC = true, x.battery.isCharging = true; },
         "Battery: 64% (AC power)"},
        {"battery charging", [](auto& x) { x.battery.isPresent = true, x.battery.isCharging = true; },
         "Battery: 64% (charging)"},
        {"battery discharging", [](auto& x) { x.battery.isPresent = true; }, "Battery: 64% (battery)"},
        {"power saver", [](auto& x) { x.cpu.isLowPowerModeEnabled = true; },
         "Power saver: ON — Linux may reduce CPU clocks and background activity"},
        {"network at the edge", [](auto& x) { x.network.downloadMbps = 0.05, x.network.uploadMbps = 0.05; }, ""},
        {"network just above", [](auto& x) { x.network.downloadMbps = 0.06; }, "Network: ↓0.1 ↑0.0 Mbps"},
        {"one SMC key", [](auto& x) { x.cpu.smcSensorCount = 1; }, "SMC sensors: 1 temperature keys resolved"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one change from adding its line to the next case.
        SystemSnapshot changed = s;
        c.change(changed);
        const QStringList lines = changed.specsText().split('\n');
        EXPECT_EQ(lines.size(), c.line.isEmpty() ? 9 : 10) << c.name;
        if (!c.line.isEmpty()) {
            // Conditional lines follow the nine fixed ones, so with a single one present it must
            // be the last.
            EXPECT_EQ(lines.last(), c.line) << c.name;
        }
    }
}

TEST(SystemSnapshotTexts, TemperatureReportPicksTheFirstStatusThatApplies) {
    AdvisorThresholds limits;
    // The limits print without their fraction: 80.9 appears as 80, not rounded to 81.
    limits.tempWarning = 80.9;
    limits.tempCritical = 92.4;
    const struct {
        double temperature;
        platform::ThermalState state;
        const char* status;
    } cases[] = {
        {92.4, platform::ThermalState::Nominal,
         "Status: CRITICAL — reduce load, improve airflow, or pause heavy tasks."},
        {80.9, platform::ThermalState::Nominal, "Status: above your warning threshold — watch for throttling."},
        {60, platform::ThermalState::Serious,
         "Status: Linux reports elevated thermal pressure even though the gauge is below your custom limits."},
        {60, platform::ThermalState::Fair, "Status: within your configured limits."},
    };
    // The first two cases sit exactly on a limit, so a reading equal to it already counts. At 60
    // only the thermal state decides: Serious is mentioned, Fair is not.
    for (const auto& c : cases) {
        SystemSnapshot s = calmSnapshot();
        s.cpu.temperature = c.temperature;
        s.cpu.thermalState = c.state;
        const QStringList lines = s.temperatureReport(limits).split('\n');
        // An ASSERT, because the indexes 2 and 3 below need these lines to exist.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[2], "Your limits: warn 80°C · critical 92°C");
        EXPECT_EQ(lines[3], c.status) << c.temperature;
    }
    // An estimated source is named after the reading, and the report then ends with a note on it.
    SystemSnapshot estimated = calmSnapshot();
    estimated.cpu.tempSource = QStringLiteral("Linux thermal state + load estimate");
    EXPECT_EQ(estimated.temperatureReport(limits).split('\n').first(),
              "CPU temperature: 61.3°C (Linux thermal state + load estimate)");
    EXPECT_EQ(estimated.temperatureReport(limits).split('\n').last(),
              "Note: reading is interpolated — SMC keys unavailable or low on this sample.");
    EXPECT_EQ(estimated.temperatureReport(limits).split('\n')[1], "Linux thermal state: NOMINAL");
}

class SystemSnapshotCapture : public test::FixtureMonitorsTest {};

TEST_F(SystemSnapshotCapture, HoldsTheMonitorsPublishedSnapshots) {
    // The load must be sampled before the capture, which reads what the monitors already hold.
    // Eight values go with the 8 logical cores below.
    fixture->sampleLoad({40, 60, 20, 80, 10, 30, 50, 70});
    GPUMonitor gpu(fixture->machine.root());
    const CPUMonitor& cpu = fixture->cpu;
    const SystemSnapshot s = SystemSnapshot::capture(cpu, gpu, fixture->battery, fixture->network);
    EXPECT_TRUE(s.cpu == cpu.snapshot());
    EXPECT_TRUE(s.gpu == gpu.snapshot());
    EXPECT_TRUE(s.battery == fixture->battery.snapshot());
    EXPECT_TRUE(s.network == fixture->network.snapshot());
    EXPECT_FALSE(s.cpu.cpuName.isEmpty());
    EXPECT_EQ(s.cpu.logicalCores, 8);
    EXPECT_GT(s.cpu.totalUsage, 0);
    // The monitor's MHz and seconds, as the texts read them.
    EXPECT_GT(cpu.baseClock(), 0);
    // The check that the base clock is above 0 keeps this from passing as 0 = 0. A clock of 1700
    // MHz reads as 1.7 GHz.
    EXPECT_DOUBLE_EQ(s.baseClockGHz(), cpu.baseClock() / 1000);
    EXPECT_DOUBLE_EQ(s.boostClockGHz(), cpu.boostClock() / 1000);
    EXPECT_GT(cpu.systemUptime(), 0);
    // Seconds to hours: 98280 s would be 27.3 h.
    EXPECT_DOUBLE_EQ(s.uptimeHours(), cpu.systemUptime() / 3600);
    EXPECT_FALSE(s.machineModel.isEmpty());
    EXPECT_FALSE(s.osVersion.isEmpty());
}

}  // namespace
}  // namespace vantle
