/*
 * Checks how a chip's name, load and thermal state become a wattage, and how the monitor publishes
 * that figure along with clocks and history. The plain tests feed tables to static functions; the
 * sandbox tests build a monitor on a fixture tree that takes the place of the machine's own files.
 * There, applyCPUUsage stores a load and samplePower later works from it, so the order of the two
 * calls decides the wattage. History and per-core clocks also depend on the process-wide UI
 * visibility, which has to be set before the samples go in.
 */
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"

#include "support/build_paths.h"
#include "support/cpu_monitor_sandbox.h"
#include "support/fixture_tree.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::ThermalState;

// Class words count only as whole words, in any letter case, and a name without one gets 22 W. So
// "PRO" in a Ryzen name gives 30, while "Processor" and "Ultramax" merely contain such a word and
// stay at 22.
TEST(CPUPower, ChipClassFromTheProcessorName) {
    const std::pair<const char*, double> cases[] = {
        {"Apple M1", 22},
        {"Apple M2 Max", 40},
        {"Apple M3 Pro", 30},
        {"APPLE M1 ULTRA", 60},
        {"Apple M1 Max Pro", 40},                     // "max" is tested first
        {"AMD Ryzen 9 5900X 12-Core Processor", 22},  // "Processor" is no Pro
        {"AMD Ryzen 7 PRO 7840U w/ Radeon 780M Graphics", 30},
        {"Intel(R) Xeon(R) Processor", 22},
        {"Ultramax 9000", 22},
        {"", 22},
    };
    for (const auto& [name, watts] : cases) EXPECT_EQ(CPUMonitor::referencePowerWatts(name), watts) << name;
}

TEST(CPUPower, PackageModel) {
    struct Case {
        const char* name;
        ThermalState state;
        bool lowPower;
        double load, base, effective, gpu, watts;
    };
    // Worked out for the 30 W class: 2.4 W idle, the other 27.6 W scaled by load to the power 0.92
    // and by the clock ratio 1.14, plus 20 % of 22 W for the GPU. That is 16.629 + 2.4 + 4.4 =
    // 23.429 W. The thermal and low power factors in the rows below multiply this whole sum, idle
    // and GPU share included.
    const double m3Pro = (30 - 2.4) * std::pow(0.5, 0.92) * 1.14 + 2.4 + 0.2 * 22;
    // The clock ratio stops counting at 1.22: the M2 Max row passes 1.28, yet 37.6 × 1.22 + 2.4 +
    // 18 = 66.272. Loads are held to 0...100, so 150 counts as 100 and a GPU load of -10 as 0.
    const Case cases[] = {
        {"Apple M1", ThermalState::Nominal, false, 0, 3200, 3200, 0, 2.4},
        {"Apple M2 Max", ThermalState::Nominal, false, 100, 3490, 3490 * 1.28, 100, 66.272},
        {"Apple M3 Pro", ThermalState::Nominal, false, 50, 3000, 3000 * 1.14, 20, 23.429007814111635},
        {"Apple M3 Pro", ThermalState::Serious, false, 50, 3000, 3000 * 1.14, 20, m3Pro * 1.07},
        {"Apple M3 Pro", ThermalState::Serious, true, 50, 3000, 3000 * 1.14, 20, m3Pro * 1.07 * 0.82},
        {"Apple M3 Pro", ThermalState::Fair, false, 50, 3000, 3000 * 1.14, 20, m3Pro * 1.03},
        {"Apple M3 Pro", ThermalState::Critical, false, 50, 3000, 3000 * 1.14, 20, m3Pro * 1.12},
        {"Apple M1", ThermalState::Nominal, true, 0, 3200, 3200, 0, 2.4},  // never below idle
        {"Apple M1", ThermalState::Nominal, false, 100, 0, 0, 0, 22},      // no base clock: factor 1
        {"Apple M1", ThermalState::Nominal, false, 150, 3200, 3200, -10, 22},
        {"Apple M1", ThermalState::Nominal, false, 0, 3200, 3200, 90, 2.4 + 18},  // the GPU adds at most 18 W
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CPUMonitor::estimatePackageWatts(c.name, c.state, c.lowPower, c.load, c.base, c.effective, c.gpu),
                    c.watts, 1e-9)
            << c.name << " " << static_cast<int>(c.state) << " " << c.lowPower << " " << c.load;
    }
}

using CPUPowerPublishing = test::CPUMonitorSandbox;

TEST_F(CPUPowerPublishing, PowerClocksAndHistoryOfOneStep) {
    test::FixtureTree machine("linux/minimal-vm");
    machine.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Apple M2 Max\n");
    machine.write("sys/devices/system/cpu/online", "0-1\n");
    // cpufreq files count in kHz, so this is the 3490 MHz asserted below. It has to be written
    // before the monitor is built, because baseClock() is checked before any sample is taken.
    machine.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "3490000\n");
    MonitorActivity::setIsUIVisible(true);
    CPUMonitor monitor(machine.root(), machine.root());
    monitor.applyVisibilityToHistories();
    ASSERT_EQ(monitor.baseClock(), 3490);
    // The load goes in before the spies are attached, so they count the power steps alone. Each
    // core's clock follows its own load: 100 % gives the factor 1.28, 50 % gives 1 + 0.28 / 2 =
    // 1.14.
    monitor.applyCPUUsage(100, {100, 50}, true);

    // Each step changed figures: one announcement of the snapshot, one of the history.
    QSignalSpy published(&monitor, &CPUMonitor::snapshotChanged);
    QSignalSpy history(&monitor, &CPUMonitor::powerHistoryChanged);
    monitor.samplePower({true, ThermalState::Nominal, {}});
    // 0.82 × 48.272 W (no GPU load) is under the 46 W cap of the 40 W class.
    EXPECT_NEAR(monitor.packagePowerWatts(), 48.272 * 0.82, 1e-9);
    monitor.samplePower({false, ThermalState::Nominal, {}});
    // The limit is the monitor's, not the model's: the model gives 48.272 W here, and
    // estimatePackageWatts returned 66.272 W for the same chip in the table above.
    EXPECT_EQ(monitor.packagePowerWatts(), 46);  // capped
    EXPECT_EQ(monitor.socPowerWatts(), 46);
    EXPECT_EQ(monitor.gpuPowerWatts(), 0);
    EXPECT_EQ(monitor.anePowerWatts(), 0);
    EXPECT_EQ(monitor.packagePowerSource(), "Load estimate");
    EXPECT_FALSE(monitor.isLowPowerModeEnabled());
    EXPECT_DOUBLE_EQ(monitor.boostClock(), 3490 * 1.28);
    EXPECT_DOUBLE_EQ(monitor.cores()[0].clockMHz, 3490 * 1.28);
    EXPECT_DOUBLE_EQ(monitor.cores()[1].clockMHz, 3490 * 1.14);
    EXPECT_EQ(monitor.powerHistory(), QList<double>({48.272 * 0.82, 46}));
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(history.count(), 2);

    // Hidden: the figures go on, the history and the per-core clocks stand still.
    MonitorActivity::setIsUIVisible(false);
    monitor.applyCPUUsage(0, {0, 0}, false);
    // At no load the model falls to the idle 2.4 W times the critical factor 1.12, about 2.69 W,
    // so the bound of 46 below shows that hidden steps still publish power.
    monitor.samplePower({false, ThermalState::Critical, {}});
    EXPECT_EQ(monitor.thermalState(), ThermalState::Critical);
    EXPECT_LT(monitor.packagePowerWatts(), 46);
    EXPECT_EQ(monitor.powerHistory(), QList<double>({48.272 * 0.82, 46}));
    EXPECT_DOUBLE_EQ(monitor.cores()[0].clockMHz, 3490 * 1.28);
}

TEST_F(CPUPowerPublishing, EachFixtureMachineFromItsFirstTick) {
    struct Case {
        const char* machine;
        const char* name;
        int physical, logical;
        double baseClock;
        const char* clockSource;
        double memoryGB;
    };
    // Memory is a kB count over 2^20: 15992344 becomes about 15.25 GB.
    const Case cases[] = {
        {"intel-laptop", "12th Gen Intel(R) Core(TM) i3-1215U", 6, 8, 1200, "cpufreq base_frequency",
         15992344.0 / (1 << 20)},
        {"amd-desktop", "AMD Ryzen 3 3300X 4-Core Processor", 4, 8, 3800, "cpufreq cpuinfo_max_freq",
         32791604.0 / (1 << 20)},
        {"applesmc-machine", "Intel(R) Core(TM) i5-4258U CPU @ 2.40GHz", 2, 4, 2900, "cpufreq cpuinfo_max_freq",
         8053964.0 / (1 << 20)},
        // No cpufreq: the kernel's cpu MHz, not the model table's 3200.
        {"minimal-vm", "Intel Xeon Processor (Skylake, IBRS)", 3, 3, 2095.078, "/proc/cpuinfo cpu MHz",
         2030948.0 / (1 << 20)},
    };
    MonitorActivity::setIsUIVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        CPUMonitor monitor(test::linuxFixturesDir() + "/" + c.machine, test::linuxFixturesDir() + "/" + c.machine);
        monitor.applyVisibilityToHistories();
        EXPECT_EQ(monitor.cpuName(), c.name);
        EXPECT_EQ(monitor.physicalCores(), c.physical);
        EXPECT_EQ(monitor.logicalCores(), c.logical);
        EXPECT_EQ(monitor.efficiencyCoreCount(), 0);  // none leads the core list on any of them
        EXPECT_EQ(monitor.baseClock(), c.baseClock);
        EXPECT_EQ(monitor.clockSource(), c.clockSource);
        EXPECT_NEAR(monitor.memoryTotalGB(), c.memoryGB, 1e-9);
        tickAndPublish(monitor);
        // The first tick publishes no load: an idle chip of the 22 W class.
        EXPECT_EQ(monitor.packagePowerWatts(), 2.4);
        EXPECT_EQ(monitor.socPowerWatts(), 2.4);
        // Without load the clock factor is 1, so the boost clock and the core clocks equal the
        // base clock.
        EXPECT_EQ(monitor.boostClock(), c.baseClock);
        EXPECT_EQ(monitor.powerHistory(), QList<double>({2.4}));
        // A wrong count has to end the test here: the loop below would accept an empty list
        // without checking a single clock.
        ASSERT_EQ(monitor.cores().size(), c.logical);
        for (const CoreInfo& core : monitor.cores()) EXPECT_EQ(core.clockMHz, c.baseClock);
        EXPECT_FALSE(monitor.isLowPowerModeEnabled());
        EXPECT_EQ(monitor.thermalState(), ThermalState::Nominal);
    }
}

TEST_F(CPUPowerPublishing, ThePlatformProfileSetsLowPowerModeOnTheTick) {
    test::FixtureTree machine("linux/minimal-vm");
    machine.write("sys/firmware/acpi/platform_profile", "low-power\n");
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    EXPECT_TRUE(monitor.isLowPowerModeEnabled());
    // The factor 0.82 would give 1.968 W, but the result is held at the idle 2.4 W. The watts
    // therefore cannot show the mode, and the flag above is what proves the profile was read.
    EXPECT_NEAR(monitor.packagePowerWatts(), 2.4, 1e-9);
}

}  // namespace
}  // namespace vantle
