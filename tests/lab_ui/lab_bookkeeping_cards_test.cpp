/*
 * Drives the budget, confession, forecast and overnight cards over real stores and a recording
 * host. Display functions are checked with plain numbers; live cards are built over a store that
 * is ticked with values and times chosen by the test. A store change reaches its card on a later
 * turn of the event loop, so the tests spin until the card shows it before they check the rest.
 * Input going the other way, from a slider or button to a store, the defaults or the clipboard, is
 * checked straight after the action.
 */
#include "lab_ui/lab_budget_card.h"
#include "lab_ui/lab_confess_card.h"
#include "lab_ui/lab_forecast_card.h"
#include "lab_ui/lab_overnight_card.h"

#include "lab/cooling_confession_store.h"
#include "lab/overnight_watch_store.h"
#include "lab/soc_budget_store.h"
#include "lab/thermal_forecast_store.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "recording_card_host.h"
#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::nan;

class LabBookkeepingCards : public test::ViewTest {
protected:
    // A fixed wall time keeps the day in the overnight lines the same on whatever date the tests
    // run.
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    test::RecordingCardHost host;
};

TEST_F(LabBookkeepingCards, BudgetDisplay) {
    // The first four numbers go to displayFor and the rest is what it must return. The slider is
    // held to 5 to 80 and the bar to at most 1.0, while the texts keep the unclamped numbers: a
    // goal of 150 reads "150 Wh" with the slider at 80.
    struct Case {
        double goal, used, heat, fraction;
        int slider;
        QString goalText;
        double bar;
        bool over;
        QString usage;
    };
    const Case cases[] = {
        {25, 0, 0, 0, 25, "25 Wh", 0, false, "0.00 / 25 Wh est. · heat-min 0.0"},
        // Exactly used up: a full bar, still orange.
        {10, 10, 1.26, 1.0, 10, "10 Wh", 1.0, false, "10.00 / 10 Wh est. · heat-min 1.3"},
        // Past the goal: red, and the bar stops at full.
        {10, 15, 0, 1.5, 10, "10 Wh", 1.0, true, "15.00 / 10 Wh est. · heat-min 0.0"},
        // A stored goal beyond the slider: the slider at its end, the label as stored.
        {150, 3, 0, 0.02, 80, "150 Wh", 0.02, false, "3.00 / 150 Wh est. · heat-min 0.0"},
        {1, 0.5, 0, 0.5, 5, "1 Wh", 0.5, false, "0.50 / 1 Wh est. · heat-min 0.0"},
        {nan, nan, nan, nan, 5, "— Wh", 0, false, "— / — Wh est. · heat-min —"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage.toStdString());
        const auto d = LabBudgetCard::displayFor(c.goal, c.used, c.heat, c.fraction);
        EXPECT_EQ(d.sliderValue, c.slider);
        EXPECT_EQ(d.goalText, c.goalText);
        EXPECT_DOUBLE_EQ(d.barFraction, c.bar);
        EXPECT_EQ(d.over, c.over);
        EXPECT_EQ(d.usageText, c.usage);
    }
}

TEST_F(LabBookkeepingCards, BudgetSliderSetsAGoalWithinItsRangeAndTheBarTurnsRedPastTheGoal) {
    SettingsKeys::socBudgetWh.set(150);
    // The store takes two clocks, this one for elapsed time and the wall time for the date. Later
    // ticks must move both on by the same amount, as the 30 second steps below do.
    SOCBudgetStore budget(now, SOCBudgetStore::Clock::time_point(std::chrono::hours(1)));
    LabBudgetCard card(host, budget);
    EXPECT_EQ(card.slider()->value(), 80);
    EXPECT_EQ(card.shown().goalText, "150 Wh");
    EXPECT_DOUBLE_EQ(budget.goalWh(), 150) << "showing the goal stores nothing";

    // One step down starts from the slider's clamped 80, not from the stored 150, so the first
    // touch brings the goal to 79. The goal and the defaults change at once; the card's text
    // follows later.
    card.slider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_DOUBLE_EQ(budget.goalWh(), 79);
    EXPECT_EQ(defaults().doubleValue(SettingsKeys::socBudgetWh), 79);
    ASSERT_TRUE(test::spinUntil([&] { return card.shown().goalText == "79 Wh"; }));

    card.slider()->setValue(10);
    // Energy is power times elapsed time: 1200 over 30 seconds is 1200 * 30 / 3600 = 10 Wh. The
    // next tick adds 600 * 30 / 3600 = 5, which takes the total to 15 and past the goal.
    budget.tickAt(SOCBudgetStore::Clock::time_point(std::chrono::hours(1) + std::chrono::seconds(30)), now.addSecs(30),
                  1200, false);  // 10 Wh: the goal exactly
    ASSERT_TRUE(test::spinUntil([&] { return card.shown().usageText.startsWith("10.00 / 10"); }));
    auto* bar = card.findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), ThemePalette::orange());

    budget.tickAt(SOCBudgetStore::Clock::time_point(std::chrono::hours(1) + std::chrono::seconds(60)), now.addSecs(60),
                  600, false);  // 15 Wh
    ASSERT_TRUE(test::spinUntil([&] { return card.shown().over; }));
    EXPECT_EQ(bar->value(), bar->maximum()) << "never past full";
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), ThemePalette::red());
    // Relies on the usage line being the last RoleLabel among the card's children; a label added
    // after it would be picked up here instead.
    auto* usage = card.findChildren<RoleLabel*>().last();
    EXPECT_EQ(usage->text(), "15.00 / 10 Wh est. · heat-min 0.0");
    EXPECT_EQ(usage->color(), ThemePalette::red());
}

TEST_F(LabBookkeepingCards, ConfessionShowsTheStoryUntilDismissed) {
    CoolingConfessionStore store;
    LabConfessCard card(host, store);
    EXPECT_TRUE(LabConfessCard::panelsFor(std::nullopt).isEmpty());
    EXPECT_FALSE(card.emptyLabel()->isHidden());
    EXPECT_EQ(card.emptyLabel()->text(), "No recent cool-down story yet. Create some heat, then chill.");
    EXPECT_TRUE(card.panels()->isHidden());
    EXPECT_TRUE(card.dismissButton()->isHidden()) << "nothing to dismiss";

    // A story needs heat followed by a clear reading. The second tick carries no processes, so the
    // name found in panel 1 further down has to be remembered from the hot tick.
    store.tickWith(ThermalWeatherKind::heatwave, 96, {{1, "cc1plus", 180, 300}}, now);
    store.tickWith(ThermalWeatherKind::clear, 61, {}, now.addSecs(4));
    ASSERT_TRUE(store.active());
    ASSERT_TRUE(test::spinUntil([&] { return !card.panels()->isHidden(); }));
    const auto panels = LabConfessCard::panelsFor(store.active());
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0], std::pair(QStringLiteral("Panel 1"), store.active()->panel1));
    EXPECT_EQ(panels[2], std::pair(QStringLiteral("Panel 3"), store.active()->panel3));
    QStringList texts;
    // findChildren lists siblings in the order they were added, so this also checks that each
    // title comes before its own text and that the panels run from 1 to 3.
    for (auto* label : card.panels()->findChildren<RoleLabel*>()) texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Panel 1", store.active()->panel1, "Panel 2", store.active()->panel2, "Panel 3",
                                  store.active()->panel3}));
    EXPECT_TRUE(store.active()->panel1.contains("cc1plus"));
    EXPECT_FALSE(card.dismissButton()->isHidden());
    EXPECT_TRUE(card.emptyLabel()->isHidden());

    card.dismissButton()->click();
    EXPECT_FALSE(store.active());
    ASSERT_TRUE(test::spinUntil([&] { return !card.emptyLabel()->isHidden(); }));
    EXPECT_TRUE(card.panels()->isHidden());
    EXPECT_TRUE(card.dismissButton()->isHidden());
}

TEST_F(LabBookkeepingCards, ForecastLinesAndTheStoredHorizon) {
    const auto d = LabForecastCard::displayFor("🔥", "Heating up", 0.456, 63.4);
    EXPECT_EQ(d.outlook, "🔥  Heating up");
    EXPECT_EQ(d.slope, "Slope ~0.46 °C/min · now 63°");
    EXPECT_EQ(LabForecastCard::displayFor("🌤️", "—", nan, nan).slope, "Slope ~— °C/min · now —°");

    // Stored values are brought to a multiple of five between 15 and 60: 43 becomes 45, 17 becomes
    // 15 and 150 stops at 60. An absent or non-finite value gives the default of 30, even minus
    // infinity, which is not clamped to the lower end.
    const std::pair<std::optional<double>, int> horizons[] = {
        {std::nullopt, 30}, {nan, 30}, {45, 45}, {43, 45}, {17, 15}, {0, 15}, {150, 60}, {-test::inf, 30},
    };
    for (const auto& [stored, minutes] : horizons) EXPECT_EQ(LabForecastCard::horizonMinutes(stored), minutes);
}

TEST_F(LabBookkeepingCards, ForecastCardShowsTheStoreAndStoresWholeStepsOfTheHorizon) {
    ThermalForecastStore forecast;
    CPUMonitor cpu(test::fixturesDir() + "/linux/minimal-vm", test::fixturesDir() + "/linux/minimal-vm");
    LabForecastCard card(host, forecast, cpu);
    EXPECT_EQ(card.horizonSlider()->value() * LabForecastCard::kHorizonStep, 30) << "30 when absent";
    // Comparing with displayFor on the same store and monitor avoids fixing what the fixture's
    // temperature is.
    EXPECT_EQ(card.shown(), LabForecastCard::displayFor(forecast.outlookEmoji(), forecast.outlook(),
                                                        forecast.slopePerMin(), cpu.temperature()));

    for (double t : {50.0, 52.0, 54.0, 56.0}) forecast.tickWith(t, 30);
    ASSERT_TRUE(test::spinUntil([&] {
        return card.shown() == LabForecastCard::displayFor(forecast.outlookEmoji(), forecast.outlook(),
                                                           forecast.slopePerMin(), cpu.temperature());
    }));
    // Just the start is compared, because the rest of the line holds the monitor's temperature.
    EXPECT_TRUE(card.shown().slope.startsWith("Slope ~6.00 °C/min")) << card.shown().slope.toStdString();

    card.horizonSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(defaults().doubleValue(SettingsKeys::forecastHorizonMin), 35);
    card.horizonSlider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(defaults().doubleValue(SettingsKeys::forecastHorizonMin), 60);

    // Stored elsewhere, even off the steps: the slider follows without storing.
    defaults().setString(SettingsKeys::forecastHorizonMin, "soon");
    // Text that is not a number falls back to 30. Moving the slider to follow a stored value must
    // not write that value back, or "soon" would be replaced by the default.
    EXPECT_EQ(card.horizonSlider()->value() * LabForecastCard::kHorizonStep, 30);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::forecastHorizonMin), "soon");
}

TEST_F(LabBookkeepingCards, OvernightLinesAndTheMorningReportOnTheClipboard) {
    const auto d = LabOvernightCard::displayFor(91.24, 77.6, 12, 30, "2026-12-15");
    EXPECT_EQ(d.peaks, "Max temp 91.2°C · max CPU 78%");
    EXPECT_EQ(d.detail, "Minutes ≥ 80°C: 12 · samples: 30 · day 2026-12-15");

    OvernightWatchStore watch(now);
    LabOvernightCard card(host, watch);
    watch.sampleAt(now, 84.5, 63);
    ASSERT_TRUE(test::spinUntil([&] { return card.shown().peaks == "Max temp 84.5°C · max CPU 63%"; }));
    // A single sample of 84.5 already counts as one minute at or above 80.
    EXPECT_EQ(card.shown().detail, "Minutes ≥ 80°C: 1 · samples: 1 · day 2026-12-15");

    // Known other text goes in first, so the comparison below can pass only if the click really
    // replaced it.
    QGuiApplication::clipboard()->setText("something else");
    card.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), watch.morningReport());
    EXPECT_EQ(host.toasts, QStringList{"Overnight report copied"});
}

}  // namespace
}  // namespace vantle
