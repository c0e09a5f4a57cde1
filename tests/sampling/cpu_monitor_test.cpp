/*
 * Tests CPUMonitor against a fake tree of /proc and /sys files in a temporary folder, so that
 * exact loads, memory figures and announcements can be expected. A typical test builds a monitor
 * on that tree, rewrites a file, runs a tick and reads the published values back, while the
 * smoothing is tested by feeding applyCPUUsage directly. Visibility and the stored menu bar slots
 * decide what a tick reads, so tests set them before ticking. The lifecycle tests drive the timer
 * and the histories, and the last test reads the real machine.
 */
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/settings_keys.h"

#include "support/cpu_monitor_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>
#include <unistd.h>

namespace vantle {
namespace {

// A root folder with the kernel files the tick reads, rewritten between ticks.
class FakeMachine {
public:
    // Two logical CPUs share package 0 but have different core ids, which makes two physical
    // cores. No cpufreq folder is written, so the clock has to come from the model table unless a
    // test adds one.
    FakeMachine() {
        write("proc/cpuinfo",
              "processor\t: 0\nmodel name\t: Test CPU 9000\n\nprocessor\t: 1\nmodel name\t: Test CPU 9000\n");
        write("sys/devices/system/cpu/online", "0-1\n");
        write("sys/devices/system/cpu/cpu0/topology/physical_package_id", "0\n");
        write("sys/devices/system/cpu/cpu0/topology/core_id", "0\n");
        write("sys/devices/system/cpu/cpu1/topology/physical_package_id", "0\n");
        write("sys/devices/system/cpu/cpu1/topology/core_id", "1\n");
        // Both cores start at 1000 busy and 1000 idle. Later calls give new running totals, and
        // the load follows from the difference.
        setStat({{0, 1000, 1000}, {1, 1000, 1000}});
        setMemory(16ull << 20, 12ull << 20);  // 16 GiB, 12 GiB available (in KiB)
        write("proc/pressure/memory", "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
        write("proc/loadavg", "1.50 0.75 0.25 1/100 42\n");
        write("proc/uptime", "90061.50 1000.00\n");
    }

    QString root() const { return m_dir.path(); }

    // Replaces the whole file and creates its parent folders first. The QFile closes at the end of
    // the call, which flushes the content, so a tick that follows reads the new text.
    void write(const QString& relative, const QByteArray& content) {
        const QString path = m_dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }

    // Counters as the kernel keeps them, totals since boot and not the load of one tick.
    struct Core {
        int index;
        unsigned long long busy, idle;
    };
    void setStat(const std::vector<Core>& cores) {
        // The aggregate line stays the same in each call, so a total load taken from it would not
        // move. The totals the tests expect come from the per-core lines.
        QByteArray text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
        // Just the cores passed in get a line, so a longer list than last time looks like a core
        // coming online.
        for (const Core& c : cores) {
            // busy = user + nice + system + irq + softirq + steal; idle = idle + iowait
            text += QString("cpu%1 %2 0 0 %3 0 0 0 0 0 0\n").arg(c.index).arg(c.busy).arg(c.idle).toUtf8();
        }
        text += "intr 1 2 3\nctxt 10\n";
        write("proc/stat", text);
    }

    // The four 262144 kB entries add up to 1 GiB, the wired figure expected below. Swap in use is
    // 2097152 - 1048576 kB, also 1 GiB. Changing these fixed numbers changes those expectations.
    void setMemory(unsigned long long totalKiB, unsigned long long availableKiB, unsigned long long zswapKiB = 0) {
        write("proc/meminfo", QString("MemTotal: %1 kB\nMemFree: 100 kB\nMemAvailable: %2 kB\n"
                                      "Unevictable: 262144 kB\nSUnreclaim: 262144 kB\nKernelStack: 262144 kB\n"
                                      "PageTables: 262144 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n"
                                      "Zswap: %3 kB\n")
                                  .arg(totalKiB)
                                  .arg(availableKiB)
                                  .arg(zswapKiB)
                                  .toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

class CPUMonitorTick : public test::CPUMonitorSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        CPUMonitorSandbox::SetUp();
        // Visibility is set through a static call and so is shared by the monitors of a test.
        // Tests here start visible and switch to hidden themselves, before the monitor or tick
        // that should see it.
        MonitorActivity::setIsUIVisible(true);
    }
    // GoogleTest builds a new fixture for each test, so file changes do not carry over. The
    // monitors are locals of the test body and are gone before this folder is removed.
    FakeMachine machine;
};

TEST_F(CPUMonitorTick, ReadsTheHardwareOnceAtCreation) {
    // The first path is the root of the kernel files, the second the home folder whose volume
    // gives the disk figures.
    CPUMonitor monitor(machine.root(), machine.root());
    EXPECT_EQ(monitor.cpuName(), "Test CPU 9000");
    EXPECT_EQ(monitor.logicalCores(), 2);
    EXPECT_EQ(monitor.physicalCores(), 2);
    EXPECT_EQ(monitor.efficiencyCoreCount(), 0);  // a uniform CPU
    EXPECT_EQ(monitor.baseClock(), 3200);         // no cpufreq: the model table
    EXPECT_EQ(monitor.clockSource(), "Model table");
    ASSERT_EQ(monitor.cores().size(), 2);
    EXPECT_EQ(monitor.cores()[1], (CoreInfo{1, 0, 3200}));
    EXPECT_DOUBLE_EQ(monitor.memoryTotalGB(), 16.0);
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(CPUMonitorTick, FirstTickPublishesNoLoadSecondPublishesTheMeasuredMean) {
    CPUMonitor monitor(machine.root(), machine.root());
    monitor.applyVisibilityToHistories();
    tickAndPublish(monitor);
    // A load needs two readings of the counters. The first tick has just a baseline, and its
    // missing load must not enter the history as a 0.
    EXPECT_EQ(monitor.totalUsage(), 0);
    EXPECT_TRUE(monitor.usageHistory().isEmpty());
    // Core 0: 300 busy of 400; core 1: 100 busy of 400 → 75 % and 25 %.
    machine.setStat({{0, 1300, 1100}, {1, 1100, 1300}});
    tickAndPublish(monitor);
    EXPECT_DOUBLE_EQ(monitor.totalUsage(), 50.0);  // not smoothed towards 0
    EXPECT_DOUBLE_EQ(monitor.cores()[0].usage, 75.0);
    EXPECT_DOUBLE_EQ(monitor.cores()[1].usage, 25.0);
    EXPECT_EQ(monitor.usageHistory(), QList<double>({50.0}));
}

TEST_F(CPUMonitorTick, HotPlugAndBackwardCountersNeverGiveWildLoads) {
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    // A core comes online: no load this tick, a fresh baseline.
    machine.setStat({{0, 1100, 1100}, {1, 1100, 1100}, {2, 50, 50}});
    tickAndPublish(monitor);
    // Cores 0 and 1 each moved by 100 busy of 200, which alone would be 50 %. The total is still
    // 0, because a changed set of cores gives up the load of the whole tick.
    EXPECT_EQ(monitor.totalUsage(), 0.0);
    // Counters that went backwards count as no progress.
    machine.setStat({{0, 10, 1200}, {1, 1200, 1100}, {2, 150, 50}});
    tickAndPublish(monitor);
    // core 0: busy 0 of 100; core 1: 100 of 100; core 2: 100 of 100.
    EXPECT_NEAR(monitor.totalUsage(), 200.0 / 3.0, 1e-9);
    // Without the rule for backward counters, core 0 would show a drop of 1090 busy, or a huge
    // number once it wraps in unsigned arithmetic.
    for (const CoreInfo& core : monitor.cores()) {
        EXPECT_GE(core.usage, 0.0);
        EXPECT_LE(core.usage, 100.0);
    }
}

TEST_F(CPUMonitorTick, SmoothsPublishesPastTheEpsilonAndClamps) {
    CPUMonitor monitor(machine.root(), machine.root());
    // The first value has nothing to be smoothed against and is taken as it is.
    monitor.applyCPUUsage(50, {}, true);
    EXPECT_DOUBLE_EQ(monitor.totalUsage(), 50);
    monitor.applyCPUUsage(60, {}, true);
    // The visible weight is 0.72: 50 + 0.72 * (60 - 50) = 57.2.
    EXPECT_DOUBLE_EQ(monitor.totalUsage(), 57.2);

    MonitorActivity::setIsUIVisible(false);
    CPUMonitor hidden(machine.root(), machine.root());
    hidden.applyCPUUsage(50, {}, false);
    hidden.applyCPUUsage(60, {}, false);
    // Hidden, the weight is 0.55: 50 + 0.55 * (60 - 50) = 55.5. A lower weight follows a jump more
    // slowly.
    EXPECT_DOUBLE_EQ(hidden.totalUsage(), 55.5);
    EXPECT_TRUE(hidden.usageHistory().isEmpty());

    // Attached after the two calls above, so it counts just the small step that follows.
    QSignalSpy published(&hidden, &CPUMonitor::snapshotChanged);
    // Dividing by the weight undoes the smoothing: 0.55 * (0.03 / 0.55) = 0.03. That is too small
    // a move to publish, so the old 55.5 stays visible.
    hidden.applyCPUUsage(55.5 + 0.03 / 0.55, {}, false);  // smoothed value moves by 0.03
    EXPECT_EQ(published.count(), 0);
    EXPECT_DOUBLE_EQ(hidden.totalUsage(), 55.5);

    CPUMonitor clamped(machine.root(), machine.root());
    clamped.applyCPUUsage(104, {}, false);
    EXPECT_EQ(clamped.totalUsage(), 100);
    CPUMonitor negative(machine.root(), machine.root());
    negative.applyCPUUsage(50, {}, false);
    // Smoothing gives 50 + 0.55 * (-150 - 50) = -60, which is clamped to 0. Clamping the input
    // first would give 22.5, so this also fixes the order: smooth, then clamp.
    negative.applyCPUUsage(-3 * 50, {}, false);
    EXPECT_EQ(negative.totalUsage(), 0);
}

TEST_F(CPUMonitorTick, PublishesMemoryDiskLoadAveragesAndUptime) {
    // The disk figures come from a real volume here, so they are checked by how they relate to
    // each other and not by fixed numbers.
    CPUMonitor monitor(machine.root(), QDir::homePath());
    monitor.applyVisibilityToHistories();
    tickAndPublish(monitor);
    // Used is total minus available, 16 - 12 = 4 GB, which is 25 % of 16. MemFree, a mere 100 kB
    // in the fake file, plays no part in the free figure.
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 4.0);
    EXPECT_DOUBLE_EQ(monitor.memoryFreeGB(), 12.0);
    EXPECT_DOUBLE_EQ(monitor.memoryUsedPercent(), 25.0);
    EXPECT_DOUBLE_EQ(monitor.memorySwapGB(), 1.0);
    EXPECT_DOUBLE_EQ(monitor.memoryWiredGB(), 1.0);
    EXPECT_EQ(monitor.memoryPressure(), "Normal");
    EXPECT_EQ(monitor.memoryHistory(), QList<double>({25.0}));
    EXPECT_DOUBLE_EQ(monitor.loadAverage1(), 1.5);
    EXPECT_DOUBLE_EQ(monitor.loadAverage15(), 0.25);
    EXPECT_DOUBLE_EQ(monitor.systemUptime(), 90061.5);
    EXPECT_GT(monitor.diskTotalGB(), 0);
    // df's figures: used and free fall short of the total by root's reserve,
    // and the percent is of what a user may fill, rounded up to a whole one.
    EXPECT_LE(monitor.diskUsedGB() + monitor.diskFreeGB(), monitor.diskTotalGB() + 1e-6);
    // With 30 GB used and 60 GB free this is 33.3, and the monitor should show 34. The checks
    // below ask for a whole number from this value up to, but not including, one more.
    const double used = monitor.diskUsedGB() / (monitor.diskUsedGB() + monitor.diskFreeGB()) * 100;
    EXPECT_EQ(monitor.diskUsedPercent(), std::round(monitor.diskUsedPercent()));
    EXPECT_GE(monitor.diskUsedPercent(), used - 1e-9);
    EXPECT_LT(monitor.diskUsedPercent(), used + 1);
    EXPECT_FALSE(monitor.diskVolumeName().isEmpty());
}

// Whoever mounts or formats a disk names it: the home folder's volume, named
// by its mount point, with a line break and a turn of direction in the name.
TEST_F(CPUMonitorTick, TheVolumeNameIsShownOnOneLineWithNothingTurned) {
    // The literal is split after \xae because the next letter, e, is a hex digit too and would be
    // read as part of the escape. The three bytes are U+202E, the right-to-left override, in
    // UTF-8.
    const QString home = machine.root() + QString::fromUtf8(
                                              "/mnt/\xe2\x80\xae"
                                              "exe.dab\nrm");
    // The folder must exist before the next step, since canonicalFilePath returns an empty string
    // for a path that does not.
    ASSERT_TRUE(QDir().mkpath(home));
    // As the kernel writes it: blanks and line breaks in octal.
    QByteArray mountPoint = QFileInfo(home).canonicalFilePath().toUtf8();
    mountPoint.replace("\n", "\\012");
    // The mount point is the fifth field, and fields are split at blanks, which is why the line
    // break had to be escaped. The device does not exist.
    machine.write("proc/self/mountinfo", "36 25 8:1 / " + mountPoint + " rw,relatime - ext4 /dev/no-such-disk rw\n");
    CPUMonitor monitor(machine.root(), home);
    tickAndPublish(monitor);
    // The last part of the mount point is the name. The override and the line break come out as
    // visible escapes, so neither can act on the text around it.
    EXPECT_EQ(monitor.diskVolumeName(), "\\u{202E}exe.dab\\nrm");
}

TEST_F(CPUMonitorTick, ReadingsThatDidNotMoveAreNotAnnouncedAgain) {
    MonitorActivity::setIsUIVisible(false);
    // The ram slot makes a hidden monitor read more than the CPU. With the cpu slot alone the
    // uptime would not be read, and its change below would go unnoticed.
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu", "ram"});
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    QSignalSpy published(&monitor, &CPUMonitor::snapshotChanged);
    tickAndPublish(monitor);
    tickAndPublish(monitor);
    EXPECT_EQ(published.count(), 0);

    // What moved is announced, after the snapshot holds it.
    machine.write("proc/uptime", "90071.50 1000.00\n");
    // Filled inside the handler, so it shows what a listener reads at the moment of the signal and
    // not what the monitor holds after the tick.
    double seen = 0;
    QObject::connect(&monitor, &CPUMonitor::snapshotChanged, &monitor, [&] { seen = monitor.systemUptime(); });
    tickAndPublish(monitor);
    EXPECT_EQ(published.count(), 1);
    EXPECT_DOUBLE_EQ(seen, 90071.5);
}

// Text that cannot be parsed leaves the old value standing. This differs from a figure that parses
// but is absurd, which becomes unknown in the hostile files test.
TEST_F(CPUMonitorTick, AFailedReadKeepsTheLastPublishedValues) {
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    machine.write("proc/loadavg", "garbage\n");
    machine.write("proc/uptime", "");
    machine.write("proc/meminfo", "MemTotal: 1");  // cut short
    machine.setMemory(16ull << 20, 4ull << 20);
    machine.write("proc/meminfo", "MemTotal: 16777216 kB\n");  // no MemAvailable
    tickAndPublish(monitor);
    EXPECT_DOUBLE_EQ(monitor.loadAverage1(), 1.5);
    EXPECT_DOUBLE_EQ(monitor.loadAverage5(), 0.75);
    EXPECT_DOUBLE_EQ(monitor.systemUptime(), 90061.5);
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 4.0);
}

TEST_F(CPUMonitorTick, HiddenWithOnlyTheCpuSlotSamplesTheMinimum) {
    MonitorActivity::setIsUIVisible(false);
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu"});
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    // The load averages and the uptime still hold their starting 0, though the files have other
    // values: the tick did not read them.
    EXPECT_EQ(monitor.loadAverage1(), 0);
    EXPECT_EQ(monitor.systemUptime(), 0);
    EXPECT_TRUE(std::isnan(monitor.memoryUsedGB())) << "never read: unknown, not 0 GB";
    EXPECT_EQ(monitor.diskTotalGB(), 0);

    // With a ram slot: memory, load averages; still no disk.
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu", "ram"});
    // A new monitor has no earlier memory sample, so its first tick reads memory without waiting
    // for the interval.
    CPUMonitor slotAware(machine.root(), machine.root());
    tickAndPublish(slotAware);
    EXPECT_DOUBLE_EQ(slotAware.memoryUsedGB(), 4.0);
    EXPECT_DOUBLE_EQ(slotAware.loadAverage1(), 1.5);
    EXPECT_EQ(slotAware.diskTotalGB(), 0);
    // Memory was read and published, but a hidden monitor keeps no history.
    EXPECT_TRUE(slotAware.memoryHistory().isEmpty());
}

TEST_F(CPUMonitorTick, MemoryIsRetakenOnlyAfterItsInterval) {
    MonitorActivity::setIsUIVisible(false);
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu", "ram"});
    CPUMonitor monitor(machine.root(), machine.root());
    tickAndPublish(monitor);
    machine.setMemory(16ull << 20, 8ull << 20);
    tickAndPublish(monitor);  // well within 4 s (aggressive)
    // The rewritten file would give 16 - 8 = 8 GB, so 4 shows that the second tick did not take a
    // new sample.
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 4.0);
}

// Kernel files bound over the real ones: each figure no machine has is
// unknown, and an unknown that stays unknown is not announced again.
TEST_F(CPUMonitorTick, HostileKernelFilesGiveUnknownsNeverAbsurdFigures) {
    // Written before the monitor is built, because the clock is read at creation. The value is
    // 2^64 - 1, the largest that 64 bits hold.
    machine.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "18446744073709551615\n");
    // The total is 2^54 kB. Times 1024 that is 2^64 bytes, one past the 64-bit range, so a plain
    // conversion to bytes would wrap to 0.
    machine.write("proc/meminfo", "MemTotal: 18014398509481984 kB\nMemAvailable: 18446744073709551615 kB\n");
    machine.write("proc/loadavg", "1e308 0.50 1e308 1/1 1\n");
    machine.write("proc/uptime", "1e300 1.00\n");
    CPUMonitor monitor(machine.root(), machine.root());
    EXPECT_EQ(monitor.baseClock(), 3200) << "no clock from cpufreq: the model table";
    EXPECT_EQ(monitor.clockSource(), "Model table");
    tickAndPublish(monitor);
    for (double unknown :
         {monitor.memoryTotalGB(), monitor.memoryUsedGB(), monitor.memoryFreeGB(), monitor.memoryUsedPercent(),
          monitor.memoryWiredGB(), monitor.memoryCompressedGB(), monitor.memorySwapGB(), monitor.loadAverage1(),
          monitor.loadAverage15(), monitor.systemUptime()}) {
        EXPECT_TRUE(std::isnan(unknown)) << unknown;
    }
    // The three averages are judged one by one: the middle one is plausible and survives between
    // two unknowns.
    EXPECT_DOUBLE_EQ(monitor.loadAverage5(), 0.5);
    EXPECT_EQ(CPUMonitor::formatUptime(monitor.systemUptime()), "—");

    QSignalSpy published(&monitor, &CPUMonitor::snapshotChanged);
    // NaN does not equal itself, so a plain comparison would find these readings changed on every
    // tick and announce them again.
    tickAndPublish(monitor);
    EXPECT_EQ(published.count(), 0);
}

// The total is the one read at start: whatever the file says later, no part is more.
TEST_F(CPUMonitorTick, NoPartOfMemoryIsShownAboveTheTotal) {
    CPUMonitor monitor(machine.root(), machine.root());
    // The file now claims 64 GiB, with 48 available and 32 each for the other two. Used is 64 - 48
    // = 16, just at the total. Free, wired and compressed would be 48, 32 and 32 and are cut to
    // 16.
    machine.write("proc/meminfo",
                  "MemTotal: 67108864 kB\nMemAvailable: 50331648 kB\nUnevictable: 33554432 kB\n"
                  "Zswap: 33554432 kB\n");
    tickAndPublish(monitor);
    EXPECT_DOUBLE_EQ(monitor.memoryTotalGB(), 16.0);
    EXPECT_DOUBLE_EQ(monitor.memoryUsedGB(), 16.0);
    EXPECT_DOUBLE_EQ(monitor.memoryFreeGB(), 16.0);
    EXPECT_DOUBLE_EQ(monitor.memoryWiredGB(), 16.0);
    EXPECT_DOUBLE_EQ(monitor.memoryCompressedGB(), 16.0);
}

TEST(CPUMonitorTexts, PressureRules) {
    struct Case {
        int level;
        double usedPct, freeGB, compressedGB;
        const char* expected;
    };
    // Critical comes from level 4, 94 % used or 0.3 GB free; Warning from level 2, 84 % used or
    // much compressed memory. For 16 GB that last limit is 3.52, between 3.5 and 3.6. The final
    // row sits just inside the limits and stays Normal.
    const Case cases[] = {
        {1, 50, 8, 0, "Normal"},     {4, 10, 8, 0, "Critical"},    {1, 94, 8, 0, "Critical"},
        {1, 50, 0.3, 0, "Critical"}, {1, 84, 8, 0, "Warning"},     {2, 10, 8, 0, "Warning"},
        {1, 10, 8, 3.6, "Warning"},  // above 22 % of 16 GB
        {1, 10, 8, 3.5, "Normal"},   {0, 83.9, 0.35, 0, "Normal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPUMonitor::pressureText(c.level, c.usedPct, c.freeGB, c.compressedGB, 16), c.expected)
            << c.level << " " << c.usedPct << " " << c.freeGB << " " << c.compressedGB;
    }
}

// Seconds are cut off, not rounded, and smaller units stay even at zero once a larger one is
// shown. So 90060 is 86400 + 3600 + 60, or 1d 1h 1m. The upper limit, 36525 days of 86400 seconds,
// is itself still accepted.
TEST(CPUMonitorTexts, Uptime) {
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {0, "0m"},          {59, "0m"},          {3599, "59m"}, {3660, "1h 1m"},
        {86399, "23h 59m"}, {90060, "1d 1h 1m"}, {10 * 86400.0 + 59, "10d 0h 0m"},
        // No uptime: never an integer cast of it (1e300 gave "-30m").
        {-5, "—"}, {1e300, "—"}, {std::numeric_limits<double>::quiet_NaN(), "—"},
        {std::numeric_limits<double>::infinity(), "—"},
        // A century to the second, and a minute past it.
        {3155760000.0, "36525d 0h 0m"}, {3155760060.0, "—"},
    };
    // clang-format on
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CPUMonitor::formatUptime(seconds), text) << seconds;
}

class CPUMonitorLifecycle : public CPUMonitorTick {};

TEST_F(CPUMonitorLifecycle, SetPollIntervalRestartsOnlyOnARealChange) {
    MonitorActivity::setIsUIVisible(false);
    CPUMonitor monitor(machine.root(), machine.root());
    EXPECT_EQ(monitor.pollInterval(), 1.5);
    // Zero and negative intervals are refused, and 1.505 is too close to the current 1.5 to count
    // as a change. None of the three may start a stopped monitor.
    monitor.setPollInterval(0);
    monitor.setPollInterval(-1);
    monitor.setPollInterval(1.505);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.pollInterval(), 1.5);

    monitor.setPollInterval(0.25);  // restarts; the policy decides the interval
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.pollInterval(), 1.5);
    monitor.stop();
    // A second stop on a stopped monitor has to be harmless.
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(CPUMonitorLifecycle, StartTicksAtOnceThenOnEveryInterval) {
    MonitorActivity::setIsUIVisible(false);
    CPUMonitor monitor(machine.root(), machine.root());
    QSignalSpy uptime(&monitor, &CPUMonitor::snapshotChanged);
    // Only readings that moved are announced: the clock moves on after each
    // announcement, so every tick announces the uptime it read.
    double seconds = 90061.5;
    QObject::connect(&monitor, &CPUMonitor::snapshotChanged, &monitor, [&] {
        seconds += 1;
        machine.write("proc/uptime", QByteArray::number(seconds, 'f', 2) + " 1000.00\n");
    });
    // Stopped right away, long before the first timer fire (1.5 s hidden): the
    // tick queued by the start still runs, and it is the only one.
    monitor.start();
    monitor.stop();
    ASSERT_TRUE(test::spinUntil([&] { return uptime.count() >= 1; }));
    // Gives a second tick time to show up before the count is checked.
    test::spinFor(300);
    EXPECT_EQ(uptime.count(), 1);

    MonitorActivity::setIsUIVisible(true);
    monitor.start();  // visible: 0.5 s
    EXPECT_EQ(monitor.pollInterval(), 0.5);
    // One announcement was counted before the restart, so this waits for three more. The start
    // accounts for one tick at once, and the timer has to bring the others.
    ASSERT_TRUE(test::spinUntil([&] { return uptime.count() >= 4; }));
    monitor.stop();
    // Deliver what is already posted, let a tick still running on the queue finish, then deliver
    // what that tick posted. Without the last two steps a late announcement could raise the count
    // after it is taken.
    test::drainMainThread();
    monitor.queue().sync([] {});
    test::drainMainThread();
    const int afterStop = static_cast<int>(uptime.count());
    // Longer than the visible interval of 0.5 s, so a timer still running would fire within it.
    test::spinFor(700);
    EXPECT_EQ(uptime.count(), afterStop);
}

TEST_F(CPUMonitorLifecycle, HistoriesFollowVisibility) {
    CPUMonitor monitor(machine.root(), machine.root());
    monitor.applyVisibilityToHistories();
    monitor.applyCPUUsage(10, {}, true);
    monitor.applyCPUUsage(20, {}, true);
    monitor.applyVisibilityToHistories();  // same visibility: contents stay
    EXPECT_EQ(monitor.usageRing().count(), 2);

    MonitorActivity::setIsUIVisible(false);
    // Copied before the switch to hidden, to compare with afterwards. The rings give up their
    // storage, but the published list is not emptied.
    const QList<double> published = monitor.usageHistory();
    monitor.applyVisibilityToHistories();
    EXPECT_EQ(monitor.usageRing().capacity(), 0);
    EXPECT_EQ(monitor.memoryRing().capacity(), 0);
    EXPECT_EQ(monitor.usageHistory(), published);  // left as they were
}

TEST(CPUMonitorOnThisMachine, ReadingsAreSane) {
    CPUMonitor monitor;
    MonitorActivity::setIsUIVisible(true);
    // The tick runs on the monitor's own queue, as it does under the timer. Capturing by reference
    // works because sync waits for the block to end.
    monitor.queue().sync([&] { monitor.tick(); });
    // The kernel counters move in coarse steps, commonly a hundredth of a second. The pause lets
    // them advance, so the second tick has a difference to work with.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    monitor.queue().sync([&] { monitor.tick(); });
    // Results are published on the main thread, so its pending events must run before the getters
    // show them.
    ASSERT_TRUE(test::drainMainThread());
    MonitorActivity::setIsUIVisible(false);

    EXPECT_EQ(monitor.logicalCores(), sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(monitor.cores().size(), monitor.logicalCores());
    for (const CoreInfo& core : monitor.cores()) {
        EXPECT_GE(core.usage, 0);
        EXPECT_LE(core.usage, 100);
    }
    EXPECT_GE(monitor.totalUsage(), 0);
    EXPECT_LE(monitor.totalUsage(), 100);

    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    double kib = 0;
    // MemTotal is the first line of the real file, so one label and one number are enough. The
    // label is checked next in case that does not hold.
    meminfo >> label >> kib;
    ASSERT_EQ(label, "MemTotal:");
    EXPECT_DOUBLE_EQ(monitor.memoryTotalGB(), kib / 1024 / 1024);
    EXPECT_GT(monitor.memoryUsedGB(), 0);
    EXPECT_GT(monitor.systemUptime(), 0);
    EXPECT_GE(monitor.loadAverage1(), 0);
    EXPECT_GT(monitor.diskTotalGB(), 0);
}

}  // namespace
}  // namespace vantle
