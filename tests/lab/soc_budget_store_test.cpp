#include "lab/soc_budget_store.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

class SocBudget : public test::DefaultsSandbox {
protected:
    const QDateTime morning{QDate(2026, 12, 14), QTime(9, 0)};  // local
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
    SOCBudgetStore store(morning);
    store.setGoal(20);
    store.tickAt(morning.addSecs(10), 20 * 3600.0 / 10 * 2, false);  // 40 Wh in 10 s
    EXPECT_DOUBLE_EQ(store.usedWh(), 40);
    EXPECT_DOUBLE_EQ(store.fractionUsed(), 1.5);
}

TEST_F(SocBudget, CountsEnergyAndHotMinutesOfTheDayAndKeepsThemAcrossALaunch) {
    {
        SOCBudgetStore store(morning);
        store.tickAt(morning.addSecs(10), 36, true);
        EXPECT_NEAR(store.usedWh(), 0.1, 1e-12);
        EXPECT_NEAR(store.heatMinutes(), 10.0 / 60, 1e-12);
        store.tickAt(morning.addSecs(20), -3, false);  // no energy, no heat
        store.tickAt(morning.addSecs(110), 36, true);  // a 90 s gap adds nothing
        store.tickAt(morning.addSecs(110), 36, true);  // nor does no time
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
    SOCBudgetStore store(beforeMidnight);
    store.tickAt(beforeMidnight.addSecs(-20), 0, false);
    store.tickAt(beforeMidnight, 3600, true);  // 20 s: counted today
    ASSERT_NEAR(store.usedWh(), 20, 1e-9);
    store.tickAt(beforeMidnight.addSecs(10), 3600, true);
    EXPECT_NEAR(store.usedWh(), 10, 1e-9) << "the new day starts at 0 and takes the whole 10 s";
    EXPECT_NEAR(store.heatMinutes(), 10.0 / 60, 1e-12);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::socBudgetDay), "2026-12-15");
}

}  // namespace
}  // namespace vantle
