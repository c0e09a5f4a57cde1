// pmset, system_profiler and ioreg: their parsers on texts in the tools' own
// formats, and the runner on real processes.
#include "battery/battery_test_support.h"
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;

// The cases below fill these fields by position, so a field moved or added here must move in each
// of them too. An estimate of nullopt means the parser must leave it unset, which is not the same
// as zero minutes.
struct PmsetCase {
    const char* fixture;
    int level;
    bool charging, onAC, full;
    std::optional<int> toFull, remaining;
    const char* powerSource;
    const char* rateText;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PmsetCase. Without it a failing case would be shown as raw bytes instead of its fixture's name.
void PrintTo(const PmsetCase& c, std::ostream* out) { *out << c.fixture; }

// The instantiated cases run as Fixtures/PmsetText, which keeps them apart from the plain TEST
// cases that share the name PmsetText.
class PmsetText : public ::testing::TestWithParam<PmsetCase> {};

TEST_P(PmsetText, Parses) {
    const PmsetCase& c = GetParam();
    const auto s = BatteryMonitor::pmsetSnapshotFrom(toolFixtureText(c.fixture));
    // An assertion rather than an expectation, because the lines after it dereference the
    // optional.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPresent);
    EXPECT_EQ(s->levelPercent, c.level);
    EXPECT_EQ(s->isCharging, c.charging);
    EXPECT_EQ(s->isOnAC, c.onAC);
    EXPECT_EQ(s->isFullyCharged, c.full);
    EXPECT_EQ(s->timeToFullMinutes, c.toFull);
    EXPECT_EQ(s->timeRemainingMinutes, c.remaining);
    EXPECT_EQ(s->powerSource, c.powerSource);
    EXPECT_EQ(s->chargeRateText, c.rateText);
    EXPECT_EQ(s->diagSourceLabel, "sysfs");
}

// The rate text follows the time to full: 65 minutes gives "65 min", and the cases without that
// estimate give "…". Being on AC implies neither charging nor full, as the attached case at 80 %
// shows, while the attached case at 100 % counts as full.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PmsetText,
    ::testing::Values(
        PmsetCase{"pmset-discharging.txt", 85, false, false, false, std::nullopt, 260, "Battery Power", "…"},
        PmsetCase{"pmset-charged.txt", 100, false, true, true, std::nullopt, std::nullopt, "AC Power", "…"},
        PmsetCase{"pmset-charging.txt", 62, true, true, false, 65, std::nullopt, "AC Power", "65 min"},
        PmsetCase{"pmset-ac-attached.txt", 80, false, true, false, std::nullopt, std::nullopt, "AC Power", "…"},
        PmsetCase{"pmset-ac-attached-full.txt", 100, false, true, true, std::nullopt, std::nullopt, "AC Power", "…"},
        PmsetCase{"pmset-no-estimate.txt", 47, false, false, false, std::nullopt, std::nullopt, "Battery Power", "…"}),
    [](const auto& info) {
        std::string name = info.param.fixture;
        // Drops the six characters of "pmset-" in front and the four of ".txt" behind:
        // "pmset-no-estimate.txt" has 21 characters, so 11 are kept, "no-estimate".
        name = name.substr(6, name.size() - 10);
        // GoogleTest refuses a hyphen in a parameter name, so "no-estimate" becomes "no_estimate".
        // The names must also differ from each other, so two fixtures may not differ only in "-"
        // and "_".
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(PmsetText, WithoutABatteryLineThereIsNoRecord) {
    EXPECT_EQ(BatteryMonitor::pmsetSnapshotFrom(toolFixtureText("pmset-desktop.txt")), std::nullopt);
    EXPECT_EQ(BatteryMonitor::pmsetSnapshotFrom(QString()), std::nullopt);
}

TEST(PmsetText, RemainingMinutes) {
    // 12 hours and 7 minutes: 12 * 60 + 7 = 727.
    EXPECT_EQ(BatteryMonitor::parseRemainingMinutes("85%; discharging; 12:07 remaining"), 727);
    // A time of 0:00 is taken as no estimate, so callers never see zero minutes from it.
    EXPECT_EQ(BatteryMonitor::parseRemainingMinutes("100%; charged; 0:00 remaining"), std::nullopt);
    // The blank between the time and the word is required.
    EXPECT_EQ(BatteryMonitor::parseRemainingMinutes("85%; discharging; 4:20remaining"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::parseRemainingMinutes("85%; discharging"), std::nullopt);
    // The hours don't fit an int, and the result is no value rather than a wrapped number.
    EXPECT_EQ(BatteryMonitor::parseRemainingMinutes("99999999999:00 remaining"), std::nullopt);
}

TEST(ProfilerText, StateOfChargeAndMaximumCapacity) {
    const auto full = BatteryMonitor::profilerBatteryFrom(toolFixtureText("system_profiler.txt"));
    EXPECT_EQ(full.stateOfCharge, 87);
    EXPECT_EQ(full.maximumCapacity, 91);
    // The two numbers are read independently: a report without a usable maximum capacity still
    // yields its state of charge.
    const auto zero = BatteryMonitor::profilerBatteryFrom(toolFixtureText("system_profiler-no-capacity.txt"));
    EXPECT_EQ(zero.stateOfCharge, 64);
    EXPECT_EQ(zero.maximumCapacity, std::nullopt);
}

TEST(CapturedNumbers, Rules) {
    EXPECT_EQ(BatteryMonitor::firstCapturedInt("a=(\\d+)", "a=1 a=2"), 1);
    EXPECT_EQ(BatteryMonitor::firstCapturedInt("a=(\\d+", "a=1"), std::nullopt);  // does not compile
    EXPECT_EQ(BatteryMonitor::firstCapturedInt("a=\\d+", "a=1"), std::nullopt);   // no group
    EXPECT_EQ(BatteryMonitor::firstCapturedInt("a=(\\d+)", "b=1"), std::nullopt);
    // Eleven nines exceed the int maximum of 2147483647, so the match is found but its number is
    // refused.
    EXPECT_EQ(BatteryMonitor::firstCapturedInt("a=(\\d+)", "a=99999999999"), std::nullopt);
}

// The record starts with an older cycle count and temperature to show that the merge replaces
// those two (400 becomes 412, 29.0 becomes 30.5), besides filling in what was not set.
TEST(IoregText, FillsTheGaps) {
    Snapshot record;
    record.isPresent = true;
    record.cycleCount = 400;
    record.temperatureCelsius = 29.0;
    ASSERT_TRUE(BatteryMonitor::mergeIoregText(record, toolFixtureText("ioreg-battery.txt")));
    EXPECT_EQ(record.levelPercent, 78);
    EXPECT_TRUE(record.levelKnown);
    EXPECT_TRUE(record.isOnAC);
    // "IsCharging" = No, but a charging current with a battery voltage means charging.
    EXPECT_TRUE(record.isCharging);
    // Charging power is current times voltage, 1.5 A * 12.48 V = 18.72 W.
    EXPECT_DOUBLE_EQ(record.chargeWatts, 1.5 * 12.48);
    EXPECT_EQ(record.cycleCount, 412);
    EXPECT_EQ(record.temperatureCelsius, 30.5);
    // 5320 / 6075 is 87.57 %, so 88 also shows that the share is rounded and not cut off.
    EXPECT_EQ(record.healthPercent, 88);  // 5320 of 6075 mAh
    EXPECT_FALSE(record.timeToFullMinutes);
}

// Level and health are set beforehand and must come through the merge unchanged, while presence,
// remaining time, cycle count and temperature come from the text.
TEST(IoregText, Discharging) {
    Snapshot record;
    record.levelPercent = 60;
    record.healthPercent = 97;
    ASSERT_TRUE(BatteryMonitor::mergeIoregText(record, toolFixtureText("ioreg-discharging.txt")));
    EXPECT_TRUE(record.isPresent);
    EXPECT_EQ(record.levelPercent, 60);
    EXPECT_FALSE(record.isCharging);
    EXPECT_EQ(record.timeRemainingMinutes, 192);
    EXPECT_EQ(record.cycleCount, 233);
    EXPECT_EQ(record.temperatureCelsius, 28.75);
    EXPECT_EQ(record.healthPercent, 97);
}

TEST(IoregText, AnEntryWithoutABatteryChangesNothing) {
    Snapshot record;
    record.cycleCount = 5;
    // The whole record is compared with this copy, so a merge that returns false may not have
    // written even one field on the way.
    const Snapshot before = record;
    EXPECT_FALSE(BatteryMonitor::mergeIoregText(record, toolFixtureText("ioreg-empty-entry.txt")));
    EXPECT_EQ(record, before);
}

// Runs a monitor whose tools live in a temporary folder and whose sysfs tree is the "absent"
// fixture, so what it learns about a battery comes from the scripts a test installs.
class ToolRunner : public BatteryTest {
protected:
    // Tools may be installed after this call, since the monitor looks for a tool only when it runs
    // it. The timeout applies to that monitor's tool runs, and tests with a hanging script pass a
    // shorter one.
    std::unique_ptr<BatteryMonitor> monitor(int timeoutMs = 2000) {
        BatteryMonitor::Sources sources;
        sources.sysfsRoot = sysfsFixture("absent");
        sources.toolRoot = tools.root();
        sources.toolTimeoutMs = timeoutMs;
        return std::make_unique<BatteryMonitor>(sources);
    }
    FakeTools tools;
};

TEST_F(ToolRunner, ExitStatusAndOutput) {
    auto m = monitor();
    tools.printing("/usr/bin/pmset", "pmset-discharging.txt");
    EXPECT_EQ(m->readPmsetSnapshot()->timeRemainingMinutes, 260);
    // A failed run still counts when it speaks of the battery.
    tools.printing("/usr/bin/pmset", "pmset-discharging.txt", 1);
    EXPECT_TRUE(m->readPmsetSnapshot());
    tools.printing("/usr/sbin/ioreg", "ioreg-battery.txt", 1);
    EXPECT_TRUE(m->runTool("/usr/sbin/ioreg", {}));
    // The profiler is held to its exit status: the same text is ignored at status 1 and gives 91
    // at status 0, unlike the pmset and ioreg output above.
    tools.printing("/usr/sbin/system_profiler", "system_profiler.txt", 1);
    EXPECT_EQ(m->readProfilerBattery().maximumCapacity, std::nullopt);
    tools.printing("/usr/sbin/system_profiler", "system_profiler.txt", 0);
    EXPECT_EQ(m->readProfilerBattery().maximumCapacity, 91);
    // Success without output counts as no result, not as an empty text.
    tools.install("/usr/bin/pmset", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(m->runTool("/usr/bin/pmset", {}), std::nullopt);
    // The octal escapes reach the shell's printf and become the bytes FF FE, which cannot occur in
    // UTF-8. The text around them does name the battery, so only the encoding can be the ground
    // for refusing it.
    tools.install("/usr/bin/pmset", "#!/bin/sh\nprintf 'InternalBattery \\377\\376 85%%'\n");
    EXPECT_EQ(m->runTool("/usr/bin/pmset", {}), std::nullopt);  // not UTF-8
    // The shell kills itself through its own process id, so the run ends by a signal and has no
    // ordinary exit status.
    tools.install("/usr/bin/pmset", "#!/bin/sh\nkill -SEGV $$\n");
    EXPECT_EQ(m->runTool("/usr/bin/pmset", {}), std::nullopt);
}

TEST_F(ToolRunner, TheArgumentsReachTheTool) {
    auto m = monitor();
    // The count in front proves that four separate arguments arrived; "$*" alone would look the
    // same if they had been joined into one. The expected text keeps the newline of echo, as
    // runTool does not trim.
    tools.install("/usr/sbin/ioreg", "#!/bin/sh\necho \"$# $*\"\n");
    EXPECT_EQ(m->runTool(BatteryMonitor::kIoregPath, {"-rn", "AppleSmartBattery", "-c", "AppleSmartBattery"}),
              "4 -rn AppleSmartBattery -c AppleSmartBattery\n");
}

// The first failed look is remembered by that monitor, so a tool installed later stays unseen for
// as long as the monitor lives.
TEST_F(ToolRunner, AMissingToolIsNotLookedForAgain) {
    auto m = monitor();
    EXPECT_EQ(m->readPmsetSnapshot(), std::nullopt);
    tools.printing("/usr/bin/pmset", "pmset-discharging.txt");
    EXPECT_EQ(m->readPmsetSnapshot(), std::nullopt);
    // Another monitor, another life: it finds the tool.
    EXPECT_TRUE(monitor()->readPmsetSnapshot());
}

TEST_F(ToolRunner, AHungToolIsCutOff) {
    auto m = monitor(300);
    // With exec the sleep takes the place of the shell, so ending the started process ends the
    // sleep as well and leaves no child behind.
    tools.install("/usr/bin/pmset", "#!/bin/sh\nexec sleep 60\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(m->readPmsetSnapshot(), std::nullopt);
    // Far above the 300 ms limit to allow for a slow machine, yet far below the 60 s the script
    // would take if it were left alone.
    EXPECT_LT(clock.elapsed(), 10000);
}

// A hung tool must not stall the battery queue: the refresh still publishes.
TEST_F(ToolRunner, AHungToolDoesNotStallTheRefresh) {
    auto m = monitor(300);
    tools.install("/usr/bin/pmset", "#!/bin/sh\nexec sleep 60\n");
    // The spy is connected before the refresh starts, so the signal can't be missed.
    QSignalSpy applied(m.get(), &BatteryMonitor::passed);
    m->refresh();
    EXPECT_TRUE(spinUntil([&] { return applied.count() == 1; }));
    EXPECT_EQ(m->chargeRateText(), "No battery");
}

TEST_F(ToolRunner, IoregRunsAtMostEvery120sOnceCyclesAreKnown) {
    auto m = monitor();
    const QString counter = tools.root() + "/runs";
    const auto install = [&](const char* fixture) {
        // Each run appends one line to the counter file before printing the fixture, so the number
        // of newlines is the number of runs, whichever script is installed at the time.
        tools.install("/usr/sbin/ioreg", QStringLiteral("#!/bin/sh\necho run >> '%1'\ncat '%2'\n")
                                             .arg(counter, batteryFixture(QStringLiteral("tools/") + fixture))
                                             .toUtf8());
    };
    const auto runs = [&] {
        // The file does not exist until the first run, and that reads as zero.
        QFile file(counter);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    install("ioreg-empty-entry.txt");
    Snapshot withCycles;
    withCycles.cycleCount = 3;
    // Finding nothing does not count as a run: the next refresh tries again.
    m->applyIoregFallback(withCycles, at(0));
    m->applyIoregFallback(withCycles, at(1));
    EXPECT_EQ(runs(), 2);
    install("ioreg-battery.txt");
    // The third run is the first to find a battery, so the waiting time starts here, at second 2.
    m->applyIoregFallback(withCycles, at(2));
    EXPECT_EQ(withCycles.cycleCount, 412);
    // 98 s after that run, so ioreg is left alone and the count stays at 3.
    m->applyIoregFallback(withCycles, at(100));
    EXPECT_EQ(runs(), 3);
    // 121 s after the run at second 2, just past the limit, so it runs again.
    m->applyIoregFallback(withCycles, at(123));
    EXPECT_EQ(runs(), 4);
    // Without a cycle count or health it runs every time.
    Snapshot bare;
    // Only one second after the last run: the gap in the record outweighs the waiting time.
    m->applyIoregFallback(bare, at(124));
    EXPECT_EQ(runs(), 5);
}

}  // namespace
}  // namespace vantle::test
