// What the monitor derives: the refresh interval, the smoothed pack power and
// drain rate, the published histories and the texts.
#include "battery/battery_test_support.h"
#include "sampling/monitor_activity.h"
#include "settings/settings_keys.h"
#include "support/own_process.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;
using Poll = BatteryMonitor::PollConditions;

Poll onBattery(int level, double load, bool balanced = false) {
    Poll c;
    c.isPresent = true;
    c.levelKnown = true;
    c.levelPercent = level;
    c.cpuLoad = load;
    c.balancedProfile = balanced;
    return c;
}

TEST(PollInterval, Table) {
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(20, 59.9)), 3);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(19, 0)), 2);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(80, 60)), 2);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(45, 40)), 3);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(45, 10)), 5);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(onBattery(45, 10, true)), 3);
    Poll charging = onBattery(45, 10);
    charging.isCharging = true;
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(charging), 3);
    Poll full = onBattery(100, 10);
    full.isOnAC = true;
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(full), 8);
    full.balancedProfile = true;
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(full), 5);
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(Poll{}), 8);
    for (Poll c : {onBattery(5, 90), charging, full, Poll{}}) {
        c.uiVisible = true;
        EXPECT_EQ(BatteryMonitor::pollIntervalFor(c), 1.5);
    }
    // A level nobody read is no low battery.
    Poll unknown = onBattery(0, 10);
    unknown.levelKnown = false;
    EXPECT_EQ(BatteryMonitor::pollIntervalFor(unknown), 5);
}

Snapshot discharging(int level, double watts = 0) {
    Snapshot s;
    s.isPresent = true;
    s.levelKnown = true;
    s.levelPercent = level;
    s.chargeWatts = watts;
    s.packWattsSigned = -watts;
    return s;
}

Snapshot plugged(int level) {
    Snapshot s = discharging(level);
    s.isOnAC = true;
    return s;
}

class Derived : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        m = monitorOn(sysfsFixture("absent"));
    }
    // One collection's smoothing, then its application.
    void collect(const Snapshot& s, double t) { m->apply(m->smoothCollected(s, at(t)), at(t)); }
    std::optional<QString> drainLine() const {
        for (const QString& line : m->diagnosticsText().split('\n')) {
            if (line.startsWith("Observed drain")) return line;
        }
        return std::nullopt;
    }
    std::unique_ptr<BatteryMonitor> m;
};

TEST_F(Derived, PackPowerIsSmoothed) {
    EXPECT_DOUBLE_EQ(m->smoothCollected(discharging(80, 10), at(0)).packWattsSigned, -10);
    const Snapshot second = m->smoothCollected(discharging(80, 20), at(2));
    EXPECT_DOUBLE_EQ(second.packWattsSigned, -14.5);
    EXPECT_DOUBLE_EQ(second.chargeWatts, 14.5);
    // Nothing above 0.05 W: the smoothing pauses and the reading passes as it came.
    EXPECT_DOUBLE_EQ(m->smoothCollected(discharging(80, 0.04), at(4)).packWattsSigned, -0.04);
    EXPECT_DOUBLE_EQ(m->smoothCollected(discharging(80, 20), at(6)).packWattsSigned, -16.975);
}

TEST_F(Derived, AChargingPackWithoutAPowerReadingUsesTheChargePower) {
    Snapshot s = discharging(50);
    s.isCharging = true;
    s.isOnAC = true;
    s.chargeWatts = 20;
    s.packWattsSigned = 0.03;
    EXPECT_DOUBLE_EQ(m->smoothCollected(s, at(0)).packWattsSigned, 20);
}

// Unplugged at 80 %, 79 % two minutes later: the 20-minute window needs 144 s
// of age before it gives a rate; then 1 point in 145 s is 24.8 %/h.
TEST_F(Derived, DrainRateFromTheWindow) {
    for (int t = 0; t <= 140; t += 5) collect(discharging(t < 120 ? 80 : 79), t);
    EXPECT_EQ(drainLine(), std::nullopt);
    collect(discharging(79), 145);
    EXPECT_EQ(drainLine(), "Observed drain: 24.8 %/hr");
    // Plugging in forgets it.
    collect(plugged(79), 150);
    EXPECT_EQ(drainLine(), std::nullopt);
}

TEST_F(Derived, DrainRateBounds) {
    // Exactly 80 %/h from the window is rejected, 77.8 %/h five seconds later is not.
    for (int t = 0; t < 180; t += 5) collect(discharging(84), t);
    collect(discharging(80), 180);
    EXPECT_EQ(drainLine(), std::nullopt);
    collect(discharging(80), 185);
    EXPECT_EQ(drainLine(), "Observed drain: 77.8 %/hr");
}

TEST_F(Derived, StepRateBounds) {
    // 1 point over 36 s is exactly 100 %/h; over 2 hours exactly 0.5 %/h: both rejected.
    collect(discharging(80), 0);
    collect(discharging(79), 36);
    EXPECT_EQ(drainLine(), std::nullopt);
    collect(discharging(78), 36 + 7200);
    EXPECT_EQ(drainLine(), std::nullopt);
    // 1 point over 40 s after a pause: 90 %/h.
    collect(discharging(77), 36 + 7200 + 40);
    EXPECT_EQ(drainLine(), "Observed drain: 90.0 %/hr");
    // A rising level never feeds the rate.
    collect(discharging(90), 36 + 7200 + 80);
    EXPECT_EQ(drainLine(), "Observed drain: 90.0 %/hr");
}

TEST_F(Derived, PowerStateSinceMovesOnlyWithTheState) {
    QSignalSpy moved(m.get(), &BatteryMonitor::powerStateSinceChanged);
    m->apply(discharging(80), at(0));
    m->apply(discharging(79), at(100));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(m->powerStateDurationText(at(59)), "0 min");
    EXPECT_EQ(m->powerStateDurationText(at(3599)), "59 min");
    EXPECT_EQ(m->powerStateDurationText(at(3660)), "1 hr, 1 min");
    EXPECT_EQ(m->powerStateDurationText(at(-100)), "0 min");
    m->apply(plugged(79), at(200));
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(m->powerStateDurationText(at(260)), "1 min");
}

TEST_F(Derived, LevelHistoryKeepsOnePointPerFiveMinutes) {
    m->apply(discharging(80), at(0));
    m->apply(discharging(79), at(60));
    EXPECT_EQ(m->history12h(), QList<double>{79});
    m->apply(discharging(78), at(300));
    EXPECT_EQ(m->history12h(), (QList<double>{79, 78}));
    // Hidden with the section collapsed: the current level only, the points kept.
    MonitorActivity::setIsUIVisible(false);
    defaults().setBool(SettingsKeys::batterySectionExpanded, false);
    m->apply(discharging(77), at(350));
    EXPECT_EQ(m->history12h(), QList<double>{77});
    MonitorActivity::setIsUIVisible(true);
    m->apply(discharging(76), at(400));
    EXPECT_EQ(m->history12h(), (QList<double>{79, 76}));
    // Twelve hours on, the old points are gone.
    m->apply(discharging(50), at(400 + 43201));
    EXPECT_EQ(m->history12h(), QList<double>{50});
    MonitorActivity::setIsUIVisible(false);
}

TEST_F(Derived, LevelHistoryHoldsTwelveHoursOfFiveMinutePoints) {
    // Thirteen hours of points five minutes apart, each read again just before the next.
    const auto level = [](int point) { return 60 + point % 30; };
    for (int point = 0; point <= 13 * 12; ++point) {
        m->apply(discharging(level(point)), at(point * 300));
        m->apply(discharging(level(point)), at(point * 300 + 299));
    }
    const QList<double>& history = m->history12h();
    ASSERT_EQ(history.size(), 12 * 12 + 1);
    EXPECT_EQ(history.first(), level(13 * 12 - 12 * 12));
    EXPECT_EQ(history.last(), level(13 * 12));
}

TEST_F(Derived, TheSectionIsExpandedUnlessTheUserCollapsedIt) {
    EXPECT_EQ(defaults().boolValue(SettingsKeys::batterySectionExpanded), true);
    defaults().setBool(SettingsKeys::batterySectionExpanded, false);
    monitorOn(sysfsFixture("absent"));
    EXPECT_EQ(defaults().boolValue(SettingsKeys::batterySectionExpanded), false);
}

TEST_F(Derived, PowerHistoryIsThinnedPastOneHundredTwenty) {
    m->apply(discharging(80, 0), at(0));
    EXPECT_TRUE(m->powerHistory1h().isEmpty());
    m->apply(discharging(80, 5), at(1));
    m->apply(discharging(80, 0), at(2));
    EXPECT_EQ(m->powerHistory1h(), (QList<double>{5, 0}));
    for (int t = 3; t <= 121; ++t) m->apply(discharging(80, 5), at(t));
    EXPECT_EQ(m->powerHistory1h().size(), 121);
    for (int t = 122; t <= 180; ++t) m->apply(discharging(80, 5), at(t));
    EXPECT_EQ(m->powerHistory1h().size(), 91);  // every second of 180, plus the last
    // A snapshot without a battery empties it.
    m->apply(Snapshot{}, at(181));
    EXPECT_TRUE(m->powerHistory1h().isEmpty());
}

TEST_F(Derived, Texts) {
    Snapshot s = discharging(64);
    s.timeRemainingMinutes = 192;
    s.remainingSource = "UPower";
    m->apply(s, at(0));
    EXPECT_EQ(m->statusText(), "Discharging");
    EXPECT_EQ(m->levelText(), "64%");
    EXPECT_EQ(m->timeRemainingShortText(), "3h 12m");
    EXPECT_EQ(m->timeEstimateText(), "3h 12m");
    EXPECT_EQ(m->summaryLine(), "menu 64% · 3h 12m left · source UPower");

    for (const auto& [minutes, text] : std::vector<std::pair<int, QString>>{{59, "59 min"}, {60, "1h 0m"}}) {
        s.timeRemainingMinutes = minutes;
        m->apply(s, at(1));
        EXPECT_EQ(m->timeRemainingShortText(), text);
    }
    for (const int minutes : {0, 65535}) {
        s.timeRemainingMinutes = minutes;
        m->apply(s, at(2));
        EXPECT_EQ(m->timeRemainingShortText(), std::nullopt);
        EXPECT_EQ(m->timeEstimateText(), "Calculating...");
    }
    s.isOnAC = true;
    m->apply(s, at(3));
    EXPECT_EQ(m->timeEstimateText(), "On AC power");
    EXPECT_EQ(m->statusText(), "Charger connected");
    EXPECT_EQ(m->summaryLine(), "menu 64% · on AC · source UPower");

    Snapshot charging = discharging(80);
    charging.isCharging = true;
    charging.isOnAC = true;
    charging.timeToFullMinutes = 35;
    charging.remainingSource = "UPower";
    m->apply(charging, at(4));
    EXPECT_EQ(m->statusText(), "Charging");
    EXPECT_EQ(m->timeEstimateText(), "35 min");
    EXPECT_EQ(m->summaryLine(), "menu 80% · 35 min to full · source UPower");
    charging.timeToFullMinutes = 60;
    m->apply(charging, at(5));
    EXPECT_EQ(m->timeEstimateText(), "1 hr, 0 min");
    EXPECT_EQ(m->summaryLine(), "menu 80% · 1h 0m to full · source UPower");

    Snapshot full = plugged(100);
    full.isFullyCharged = true;
    full.chemicalSoC = 100;
    m->apply(full, at(6));
    EXPECT_EQ(m->remainingSource(), "—");
    EXPECT_EQ(m->statusText(), "Fully Charged");
    EXPECT_EQ(m->summaryLine(), "menu 100% · full · source UPower/pmset");
    EXPECT_EQ(m->gaugeText(), std::nullopt);
    full.levelPercent = 99;
    m->apply(full, at(7));
    EXPECT_EQ(m->gaugeText(), "gauge 100%");

    m->apply(Snapshot{}, at(8));
    EXPECT_EQ(m->statusText(), "No battery");
    EXPECT_EQ(m->levelText(), "—");
    EXPECT_EQ(m->timeEstimateText(), "N/A");
    EXPECT_EQ(m->gaugeText(), std::nullopt);
    EXPECT_EQ(m->summaryLine(), "no battery");
}

// Readings are told only when they differ from the last application's; every
// application passes, so what integrates over them advances while they hold.
TEST_F(Derived, ChangesAreToldWhenTheReadingsDifferAndEveryApplicationPasses) {
    QSignalSpy changes(m.get(), &BatteryMonitor::snapshotChanged);
    QSignalSpy passes(m.get(), &BatteryMonitor::passed);
    // Counted as each application's change is told: the pass comes after it.
    QList<qsizetype> changesAtPass;
    QObject::connect(m.get(), &BatteryMonitor::passed, m.get(), [&] { changesAtPass.append(changes.count()); });
    m->apply(discharging(80), at(0));
    m->apply(discharging(80), at(1));
    m->apply(discharging(80), at(2));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(passes.count(), 3);
    // A source label that moved alone is a change too.
    Snapshot relabelled = discharging(80);
    relabelled.diagSourceLabel = "UPower + pmset";
    m->apply(relabelled, at(3));
    m->apply(discharging(79), at(4));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(changesAtPass, (QList<qsizetype>{1, 1, 1, 2, 3}));
}

// The snapshot handed out is the applied one as it is published, and it is
// whole already when its change is told.
TEST_F(Derived, HandsOutTheAppliedSnapshotWhole) {
    std::optional<Snapshot> seenAtChange;
    QObject::connect(m.get(), &BatteryMonitor::snapshotChanged, m.get(), [&] {
        if (!seenAtChange) seenAtChange = m->snapshot();
    });
    Snapshot applied = discharging(64, 18);
    applied.timeRemainingMinutes = 192;
    applied.chargeRateText = "−18.0 W · 192 min";
    m->apply(applied, at(0));
    Snapshot published = applied;
    published.remainingSource = "—";
    EXPECT_EQ(m->snapshot(), published);
    EXPECT_EQ(seenAtChange, published);
    EXPECT_EQ(m->remainingSource(), "—");

    // Without a battery no level is known, whatever the collection said.
    Snapshot gone;
    gone.levelKnown = true;
    gone.remainingSource = "pmset";
    m->apply(gone, at(1));
    EXPECT_FALSE(m->snapshot().levelKnown);
    EXPECT_EQ(m->snapshot().remainingSource, "pmset");
}

}  // namespace
}  // namespace vantle::test
