// The whole monitor on fixture machines: a refresh through the real readers
// and queue, published on the main thread; its timer and its mends.
#include "battery/battery_test_support.h"
#include "lab/compile_farm_detector.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/network_monitor.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "support/event_loop.h"
#include "support/fake_upower.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace vantle::test {
namespace {

// Refreshes once and waits for the application.
bool refreshed(BatteryMonitor& monitor) {
    // Listens to passed rather than snapshotChanged: passed comes with each application, even when
    // the readings equal the previous ones, so a second refresh of an unchanged machine also ends
    // the wait.
    QSignalSpy applied(&monitor, &BatteryMonitor::passed);
    monitor.refresh();
    // The application arrives on the main thread, so the event loop has to run here. The count
    // must be exactly 1, so no other collection should be pending when this is called.
    return spinUntil([&] { return applied.count() == 1; });
}

// One machine's expected readings. The rows below are filled by position, so a field added or
// moved here must be added or moved in them too. An empty optional means that no value may be
// published, which is not the same as 0.
struct Published {
    // Names the fixture directory and also becomes the suffix of the test's name.
    const char* machine;
    bool present;
    int level;
    // A level of 0 may be a real reading or an unknown one, so levelKnown is expected separately
    // from level.
    bool levelKnown, charging, onAC, full;
    double watts;
    const char* rateText;
    const char* powerSource;
    // These three are in minutes.
    std::optional<int> toFull, remaining, live;
    const char* remainingSource;
    std::optional<int> cycles;
    std::optional<double> celsius;
    std::optional<int> health, rawCurrent, rawMax, design, amperage, voltage;
    // Signed, below zero while the pack discharges; watts holds the magnitude.
    double packWatts;
    // The capacity as sysfs gives it, kept apart from the published level, which another source
    // can override.
    std::optional<int> registryPercent;
    const char* status;
    const char* summary;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the machine's name for a
// failing row. Without it the struct would be shown as raw bytes. It must stay in the namespace of
// Published to be found.
void PrintTo(const Published& p, std::ostream* out) { *out << p.machine; }

// BatteryTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class FixtureMachine : public BatteryTest, public ::testing::WithParamInterface<Published> {};

TEST_P(FixtureMachine, PublishesEveryReadingOfItsSysfsTree) {
    const Published& e = GetParam();
    auto m = monitorOn(sysfsFixture(e.machine));
    ASSERT_TRUE(refreshed(*m));
    EXPECT_EQ(m->isPresent(), e.present);
    EXPECT_EQ(m->levelPercent(), e.level);
    EXPECT_EQ(m->isLevelKnown(), e.levelKnown);
    EXPECT_EQ(m->isCharging(), e.charging);
    EXPECT_EQ(m->isOnAC(), e.onAC);
    EXPECT_EQ(m->isFullyCharged(), e.full);
    // Power is a product of current and voltage in floating point, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(m->chargeWatts(), e.watts, 1e-9);
    EXPECT_EQ(m->chargeRateText(), e.rateText);
    EXPECT_EQ(m->powerSource(), e.powerSource);
    EXPECT_EQ(m->timeToFullMinutes(), e.toFull);
    EXPECT_EQ(m->timeRemainingMinutes(), e.remaining);
    EXPECT_EQ(m->liveEstimateMinutes(), e.live);
    EXPECT_EQ(m->remainingSource(), e.remainingSource);
    EXPECT_EQ(m->cycleCount(), e.cycles);
    EXPECT_EQ(m->temperatureCelsius(), e.celsius);
    EXPECT_EQ(m->healthPercent(), e.health);
    EXPECT_EQ(m->rawCurrentMah(), e.rawCurrent);
    EXPECT_EQ(m->rawMaxMah(), e.rawMax);
    EXPECT_EQ(m->designMah(), e.design);
    EXPECT_EQ(m->amperageMa(), e.amperage);
    EXPECT_EQ(m->voltageMv(), e.voltage);
    EXPECT_NEAR(m->packWattsSigned(), e.packWatts, 1e-9);
    EXPECT_EQ(m->diagIOKitCurrentCapacity(), e.registryPercent);
    // The figures come from sysfs alone here, so the percentages of pmset and UPower stay empty
    // and the label names a single source.
    EXPECT_EQ(m->diagPmsetPercent(), std::nullopt);
    EXPECT_EQ(m->diagIOPSPercent(), std::nullopt);
    EXPECT_EQ(m->diagSourceLabel(), "sysfs");
    EXPECT_EQ(m->statusText(), e.status);
    EXPECT_EQ(m->summaryLine(), e.summary);
    // The rows say nothing of the history, so a NaN or infinity that bad readings might have left
    // in it is looked for here.
    for (const double value : m->powerHistory1h()) EXPECT_TRUE(std::isfinite(value));
    EXPECT_TRUE(std::isfinite(m->chargeWatts()) && std::isfinite(m->packWattsSigned()));
}

// Health is the full capacity over the design capacity, rounded: 4386 of 5000 mAh is 87.72 %,
// expected as 88. In the garbage row one reading, 2000 mAh, is still published while its
// neighbours stay empty, so a bad value does not discard the whole pack. The names made by the
// last argument must be unique and free of characters such as spaces or dashes, so machine has to
// keep to that.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureMachine,
                         // clang-format off
    ::testing::Values(
        // 1520 mA at 11.85 V; 3420 mAh left at that current is 135 minutes.
        Published{"discharging", true, 76, true, false, false, false, 18.012, "−18.0 W · 135 min", "Battery Power",
                  std::nullopt, 135, 135, "UPower/pmset", 412, 30.1, 90, 3420, 4500, 5000, -1520, 11850, -18.012, 76,
                  "Discharging", "menu 76% · 2h 15m left · source UPower/pmset"},
        // 24 W at 12.3 V is 1951 mA; the driver's own time to full.
        Published{"charging", true, 55, true, true, true, false, 24.0, "24.0 W · 90 min", "AC Power", 90,
                  std::nullopt, std::nullopt, "sysfs", std::nullopt, std::nullopt, 88, 2412, 4386, 5000, 1951, 12300,
                  24.0, 55, "Charging", "menu 55% · 1h 30m to full · source sysfs"},
        Published{"full", true, 100, true, false, true, true, 0, "Full", "AC Power", std::nullopt, std::nullopt,
                  std::nullopt, "—", 87, std::nullopt, 90, 4480, 4480, 5000, std::nullopt, 12950, 0, 100,
                  "Fully Charged", "menu 100% · full · source UPower/pmset"},
        Published{"absent", false, 0, false, false, false, false, 0, "No battery", "AC / Desktop", std::nullopt,
                  std::nullopt, std::nullopt, "—", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, "No battery", "no battery"},
        Published{"removed", false, 0, false, false, false, false, 0, "No battery", "AC / Desktop", std::nullopt,
                  std::nullopt, std::nullopt, "—", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, "No battery", "no battery"},
        // "Present" and 0 %, never read: an unknown level.
        Published{"phantom", true, 0, false, false, false, false, 0, "On battery", "Battery Power", std::nullopt,
                  std::nullopt, std::nullopt, "—", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, "Discharging",
                  "menu 0% · source UPower/pmset"},
        Published{"garbage", true, 0, false, false, false, false, 0, "On battery", "Battery Power", std::nullopt,
                  std::nullopt, std::nullopt, "—", std::nullopt, std::nullopt, std::nullopt, 2000, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, "Discharging",
                  "menu 0% · source UPower/pmset"}),
                         // clang-format on
                         [](const auto& info) { return std::string(info.param.machine); });

TEST_F(BatteryTest, UPowerAndSysfsTogether) {
    FakeUPower upower(systemBus().address());
    ASSERT_TRUE(upower.isRegistered());
    // 11520 seconds to empty are the 192 minutes expected below. The level and power differ from
    // those in the sysfs tree, 76 % and 18.012 W, so each expectation shows which source won.
    upower.setDevices({FakeUPower::battery(64, 2, 11520, 0, 7.24, 11.6)});
    upower.setOnBattery(true);
    auto m = monitorOn(sysfsFixture("discharging"));
    ASSERT_TRUE(refreshed(*m));
    EXPECT_EQ(m->levelPercent(), 64);
    EXPECT_EQ(m->diagIOPSPercent(), 64);
    EXPECT_EQ(m->diagIOKitCurrentCapacity(), 76);
    EXPECT_EQ(m->timeRemainingMinutes(), 192);
    EXPECT_EQ(m->amperageMa(), -1520);  // the registry's current wins
    // The live estimate still works from the sysfs figures: 3420 mAh at 1520 mA is 135 minutes,
    // beside the 192 that UPower gives.
    EXPECT_EQ(m->liveEstimateMinutes(), 135);
    EXPECT_EQ(m->chargeRateText(), "−18.0 W · 192 min");
    EXPECT_EQ(m->diagSourceLabel(), "UPower + sysfs");
    EXPECT_EQ(m->summaryLine(), "menu 64% · 3h 12m left · source UPower");
}

TEST_F(BatteryTest, PmsetOverridesTheLevelAndChargeState) {
    FakeTools tools;
    tools.printing(BatteryMonitor::kPmsetPath, "pmset-charging.txt");
    // The tree says discharging at 76 %, so 62 % and a charging state can come from the pmset text
    // alone.
    auto m = monitorOn(sysfsFixture("discharging"), tools.root());
    ASSERT_TRUE(refreshed(*m));
    EXPECT_EQ(m->levelPercent(), 62);
    EXPECT_EQ(m->diagPmsetPercent(), 62);
    EXPECT_TRUE(m->isCharging());
    EXPECT_EQ(m->timeToFullMinutes(), 65);
    EXPECT_EQ(m->remainingSource(), "pmset");
    EXPECT_EQ(m->diagSourceLabel(), "UPower + pmset + sysfs");
}

TEST_F(BatteryTest, ABatteryUnpluggedBetweenRefreshes) {
    // A FixtureTree is used because this test deletes part of the tree between the two refreshes.
    FixtureTree tree("battery/sysfs/discharging");
    auto m = monitorOn(tree.root());
    ASSERT_TRUE(refreshed(*m));
    ASSERT_TRUE(m->isPresent());
    ASSERT_FALSE(m->powerHistory1h().isEmpty());
    tree.remove("sys/class/power_supply/BAT0");
    ASSERT_TRUE(refreshed(*m));
    EXPECT_FALSE(m->isPresent());
    EXPECT_EQ(m->chargeRateText(), "No battery");
    EXPECT_TRUE(m->powerHistory1h().isEmpty());
    // The power history is emptied with the pack, but the level history keeps its old point and
    // gains none for the missing battery.
    EXPECT_EQ(m->history12h(), QList<double>{76});
}

// This machine as it is: whatever it has, a refresh says nothing on the console.
TEST_F(BatteryTest, TheRealMachineQuietly) {
    // Static because the message handler is a plain function pointer: its lambda cannot capture a
    // local list.
    static QStringList messages;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
    BatteryMonitor m;
    const bool applied = refreshed(m);
    // The previous handler goes back before the first assertion, since a failing ASSERT returns at
    // once and would leave the capturing handler installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(applied);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // A machine with a battery has readings that can't be known in advance, so for it the test
    // ends with the silence check.
    if (!QDir("/sys/class/power_supply").entryList({"BAT*"}, QDir::Dirs).isEmpty()) return;
    EXPECT_FALSE(m.isPresent());
    EXPECT_EQ(m.summaryLine(), "no battery");
    EXPECT_EQ(m.chargeRateText(), "No battery");
}

// Runs the monitor's own timer on a machine without a battery, whose interval is 8 s while the UI
// is hidden. That is long enough for no timed collection to fall into the short waits below.
class Lifecycle : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // This value is static and outlives a monitor. From 0, the first application's 8 s is a
        // move of more than 0.45 s, so the re-timing the tests count on does take place.
        BatteryMonitor::lastAppliedInterval = 0;
        m = monitorOn(sysfsFixture("absent"));
    }
    std::unique_ptr<BatteryMonitor> m;
};

// Start: the section's default seeded, two collections at once; the first
// application re-times (two more); later ones re-time only when the interval
// moves by more than 0.45 s. Also when started as any sampling monitor is.
TEST_F(Lifecycle, StartCollectsTwiceAndTheFirstApplicationRetimes) {
    QSignalSpy applied(m.get(), &BatteryMonitor::passed);
    // Removes a stored value first, so that the true found after the start must have been written
    // by it.
    SettingsKeys::batterySectionExpanded.remove();
    static_cast<SamplingMonitor&>(*m).start();
    EXPECT_TRUE(m->isRunning());
    EXPECT_EQ(SettingsKeys::batterySectionExpanded.stored(), true);
    EXPECT_TRUE(spinUntil([&] { return applied.count() == 4; }));
    // The wait gives a fifth application time to show up; two more would follow if the second pair
    // re-timed again.
    spinFor(300);
    EXPECT_EQ(applied.count(), 4);
    EXPECT_EQ(BatteryMonitor::lastAppliedInterval, 8);
    // The UI opens: 8 s to 1.5 s.
    MonitorActivity::setIsUIVisible(true);
    // Starting the timer again collects anew, and the interval changes when a collection made with
    // the UI visible is applied.
    m->startTimer();
    EXPECT_TRUE(spinUntil([&] { return BatteryMonitor::lastAppliedInterval == 1.5; }));
    // Visibility is shared by the whole process, so it is put back.
    MonitorActivity::setIsUIVisible(false);
    m->stop();
}

TEST_F(Lifecycle, StopBeforeStartDoesNothing) {
    m->stop();
    EXPECT_FALSE(m->isRunning());
}

// A pending application must not start the timer again after stop.
TEST_F(Lifecycle, StopStaysStopped) {
    QSignalSpy applied(m.get(), &BatteryMonitor::passed);
    m->start();
    m->stop();
    // Stopping does not cancel the two collections already started: both are still applied. A
    // re-timing by either would add two more, making the 4 of the test above.
    EXPECT_TRUE(spinUntil([&] { return applied.count() == 2; }));
    spinFor(300);
    EXPECT_FALSE(m->isRunning());
    EXPECT_EQ(applied.count(), 2);
    // The readings stay as they were.
    EXPECT_EQ(m->chargeRateText(), "No battery");
}

// Collections that overlap are applied in the order they started: the first,
// slow one does not overwrite the later ones.
TEST_F(Lifecycle, OverlappingCollectionsApplyInStartOrder) {
    FakeTools tools;
    // Each run of the script is a new process, so the run number has to live in a file.
    const QString counter = tools.root() + "/count";
    // The script stores its number before sleeping, so a run that overlaps the first would read 1
    // and take number 2. The level is 50 plus the run number, which makes the order of application
    // visible: an overtaken first run would put 52 ahead of 51. Both %1 marks become the counter's
    // path, while %d and %% are left for the shell's printf.
    tools.install(BatteryMonitor::kPmsetPath,
                  QStringLiteral("#!/bin/sh\nn=$(($(cat '%1' 2>/dev/null || echo 0) + 1))\necho $n > '%1'\n"
                                 "[ $n -eq 1 ] && sleep 0.5\n"
                                 "printf ' -InternalBattery-0 (id=1)\\t%d%%; discharging; 3:00 remaining\\n' "
                                 "$((50 + n))\n")
                      .arg(counter)
                      .toUtf8());
    // With no battery in sysfs, the level comes from the script.
    auto slow = monitorOn(sysfsFixture("absent"), tools.root());
    QList<int> levels;
    QObject::connect(slow.get(), &BatteryMonitor::passed, slow.get(), [&] { levels.append(slow->levelPercent()); });
    slow->refresh();
    slow->refresh();
    slow->refresh();
    EXPECT_TRUE(spinUntil([&] { return levels.size() == 3; }, 10000));
    EXPECT_EQ(levels, (QList<int>{51, 52, 53}));
}

}  // namespace
}  // namespace vantle::test
