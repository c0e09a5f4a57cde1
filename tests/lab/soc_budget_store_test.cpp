#include "lab/soc_budget_store.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using namespace std::chrono_literals;

class SocBudget : public test::DefaultsSandbox {
protected:
    const QDateTime morning{QDate(2026, 12, 14), QTime(9, 0)};  // local

    // The monotonic clock where it runs with the wall clock.
    static SOCBudgetStore::Clock::time_point onClock(const QDateTime& time) {
        return SOCBudgetStore::Clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
    }
    static void tick(SOCBudgetStore& store, const QDateTime& time, double packageWatts, bool hot) {
        store.tickAt(onClock(time), time, packageWatts, hot);
    }
};

TEST_F(SocBudget, StartsTheDayWithTheDefaultGoalAndStoresTheDay) {
    const SOCBudgetStore store(morning);
    EXPECT_EQ(store.goalWh(), 25);
    EXPECT_EQ(store.usedWh(), 0);
    EXPECT_EQ(store.heatMinutes(), 0);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), "2026-12-14");
}

TEST_F(SocBudget, GoalsAreClampedAndStoredAndANonPositiveStoredGoalMeansTheDefault) {
    for (const double stored : {0.0, -5.0}) {
        defaults().setDouble(SettingsKeys::socBudgetWh, stored);
        EXPECT_EQ(SOCBudgetStore(morning).goalWh(), 25) << stored;
    }
    SOCBudgetStore store(morning);
    const struct {
        double asked;
        double goal;
    } cases[] = {{0.5, 1}, {250, 200}, {40, 40}, {std::numeric_limits<double>::quiet_NaN(), 25}};
    for (const auto& c : cases) {
        store.setGoal(c.asked);
        EXPECT_EQ(store.goalWh(), c.goal) << c.asked;
        EXPECT_EQ(defaults().doubleValue(SettingsKeys::socBudgetWh), c.goal) << c.asked;
    }
}

TEST_F(SocBudget, TheFractionUsedIsCappedAtOneAndAHalf) {
    SOCBudgetStore store(morning, onClock(morning));
    store.setGoal(20);
    tick(store, morning.addSecs(10), 20 * 3600.0 / 10 * 2, false);  // 40 Wh in 10 s
    EXPECT_DOUBLE_EQ(store.usedWh(), 40);
    EXPECT_DOUBLE_EQ(store.fractionUsed(), 1.5);
}

TEST_F(SocBudget, CountsEnergyAndHotMinutesOfTheDayAndKeepsThemAcrossALaunch) {
    {
        SOCBudgetStore store(morning, onClock(morning));
        tick(store, morning.addSecs(10), 36, true);
        EXPECT_NEAR(store.usedWh(), 0.1, 1e-12);
        EXPECT_NEAR(store.heatMinutes(), 10.0 / 60, 1e-12);
        tick(store, morning.addSecs(20), -3, false);  // no energy, no heat
        tick(store, morning.addSecs(110), 36, true);  // a 90 s gap adds nothing
        tick(store, morning.addSecs(110), 36, true);  // nor does no time
        EXPECT_NEAR(store.usedWh(), 0.1, 1e-12);
        EXPECT_NEAR(store.heatMinutes(), 10.0 / 60, 1e-12);
        EXPECT_NEAR(store.fractionUsed(), 0.1 / 25, 1e-12);
    }
    const SOCBudgetStore sameDay(morning.addSecs(3600));
    EXPECT_NEAR(sameDay.usedWh(), 0.1, 1e-12);
    EXPECT_NEAR(sameDay.heatMinutes(), 10.0 / 60, 1e-12);

    const SOCBudgetStore nextDay(morning.addDays(1));
    EXPECT_EQ(nextDay.usedWh(), 0);
    EXPECT_EQ(nextDay.heatMinutes(), 0);
    EXPECT_EQ(defaults().doubleValue(SettingsKeys::socBudgetUsedWh), 0);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), "2026-12-15");
}

TEST_F(SocBudget, ATickAcrossMidnightCountsItsWholeIntervalForTheNewDay) {
    const QDateTime beforeMidnight(QDate(2026, 12, 14), QTime(23, 59, 55));
    SOCBudgetStore store(beforeMidnight, onClock(beforeMidnight));
    tick(store, beforeMidnight.addSecs(-20), 0, false);
    tick(store, beforeMidnight, 3600, true);  // 20 s: counted today
    ASSERT_NEAR(store.usedWh(), 20, 1e-9);
    tick(store, beforeMidnight.addSecs(10), 3600, true);
    EXPECT_NEAR(store.usedWh(), 10, 1e-9) << "the new day starts at 0 and takes the whole 10 s";
    EXPECT_NEAR(store.heatMinutes(), 10.0 / 60, 1e-12);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), "2026-12-15");
}

// A new date starts the day over only going forward; a step of the clock
// undone within a run gives the day its counters back. The ticks come 10 s
// apart on the monotonic clock, whatever the wall clock reads: each adds 10 s
// at 360 W, 1 Wh, to the day the wall clock names.
TEST_F(SocBudget, OnlyADateGoingForwardStartsTheDayOver) {
    const QDateTime d = morning;
    const struct {
        const char* name;
        QList<QDateTime> ticks;  // after 5 Wh counted up to `morning`
        double usedWh;
        const char* day;
    } cases[] = {
        {"a year ahead and back", {d.addYears(1), d.addSecs(40), d.addSecs(50)}, 7, "2026-12-14"},
        {"a day back", {d.addDays(-1), d.addDays(-1).addSecs(10)}, 7, "2026-12-13"},
        {"a day back and forward again", {d.addDays(-1), d.addSecs(10), d.addSecs(20)}, 8, "2026-12-14"},
        {"a new day", {d.addDays(1), d.addDays(1).addSecs(10)}, 2, "2026-12-15"},
        {"a new day, then the clock a day back", {d.addDays(1), d.addSecs(10), d.addSecs(20)}, 7, "2026-12-14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDefaults();
        SOCBudgetStore store(d.addSecs(-50), onClock(d.addSecs(-50)));
        for (int i = 4; i >= 0; --i) tick(store, d.addSecs(-10 * i), 360, false);
        ASSERT_NEAR(store.usedWh(), 5, 1e-9);
        SOCBudgetStore::Clock::time_point now = onClock(d);
        for (const QDateTime& t : c.ticks) store.tickAt(now += 10s, t, 360, false);
        EXPECT_NEAR(store.usedWh(), c.usedWh, 1e-9);
        EXPECT_NEAR(defaults().doubleValue(SettingsKeys::socBudgetUsedWh).value_or(-1), c.usedWh, 1e-9);
        EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), c.day);
    }
}

// The wall clock stepped 20 s forward during a second: the second at 3600 W
// is 1 Wh, not 21.
TEST_F(SocBudget, ATwentySecondWallClockStepCountsOnlyTheSecondThatPassed) {
    static_assert(SOCBudgetStore::Clock::is_steady, "a clock that steps counts its steps");
    SOCBudgetStore store(morning, onClock(morning));
    store.tickAt(onClock(morning) + 1s, morning.addSecs(21), 3600, true);
    EXPECT_NEAR(store.usedWh(), 1, 1e-12);
    EXPECT_NEAR(store.heatMinutes(), 1.0 / 60, 1e-12);
}

// The day stored by an earlier run lies ahead of the clock: no new day.
TEST_F(SocBudget, ALaunchWithTheClockBehindTheStoredDayKeepsTheCounters) {
    defaults().setString(SettingsKeys::socBudgetDay, "2026-12-15");
    defaults().setDouble(SettingsKeys::socBudgetUsedWh, 3);
    const SOCBudgetStore store(morning);
    EXPECT_EQ(store.usedWh(), 3);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), "2026-12-14");
}

}  // namespace
}  // namespace vantle
