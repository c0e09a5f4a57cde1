/*
 * Drives the forecast store with made-up temperatures instead of a running timer, then checks the
 * slope, the forecast and the text and emoji drawn from them. Samples gather in a bounded window;
 * the slope per minute, carried over the horizon from the newest sample, gives the forecast. One
 * test calls the wording step directly, to hit its limits exactly.
 */
#include "lab/thermal_forecast_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

// Minutes. The cases with an infinite or NaN horizon expect the store to fall back to this same
// value.
constexpr double kDefault = 30;

// A store fed the temperatures, each with the horizon.
void feed(ThermalForecastStore& store, const QList<double>& temps, double horizon = kDefault) {
    for (double t : temps) store.tickWith(t, horizon);
}

// Each value is computed from the start, so rounding errors don't add up over the steps. A
// negative step gives a falling series.
QList<double> rising(double from, double step, int count) {
    QList<double> temps;
    for (int i = 0; i < count; ++i) temps.append(from + step * i);
    return temps;
}

TEST(ThermalForecast, WarmsUpForTwoSamplesWithTheSlopeLeftAlone) {
    ThermalForecastStore store;
    EXPECT_EQ(store.outlook(), u"—");
    // Two samples give no slope yet, despite the 5° jump, and the forecast is just the newest
    // reading.
    feed(store, {55, 60});
    EXPECT_EQ(store.outlook(), u"Warming up samples…");
    EXPECT_EQ(store.outlookEmoji(), u"🌤️");
    EXPECT_EQ(store.forecastTemp(), 60);
    EXPECT_EQ(store.slopePerMin(), 0);
}

TEST(ThermalForecast, OutlooksForWindows) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A tick counts as 20 s, so 0.2° a tick is 0.6° a minute: from 60°, 30 minutes add 18° and
    // give 78°. Forecasts are held between 20° and 110°, while the slope keeps its value, as the
    // steep cases show. Texts cut the fraction off: 51.6 reads ~51°.
    const struct {
        const char* what;
        QList<double> temps;
        double horizon;
        double slope;
        double forecast;
        const char16_t* outlook;
        const char16_t* emoji;
    } cases[] = {
        {"flat", {52.3, 52.3, 52.3}, kDefault, 0, 52.3, u"Steady · ~52°", u"🌤️"},
        {"rising 0.2 a tick", rising(59.6, 0.2, 3), kDefault, 0.6, 78, u"Heating · ~78° in 30m", u"🔥"},
        {"rising above 85", rising(75.6, 0.2, 3), kDefault, 0.6, 94, u"Heating · ~94° in 30m", u"⛈️"},
        {"falling", rising(70, -0.2, 3), kDefault, -0.6, 51.6, u"Cooling · ~51° in 30m", u"🍃"},
        {"steep rise is clamped", rising(100, 10, 3), kDefault, 30, 110, u"Heating · ~110° in 30m", u"⛈️"},
        {"steep fall is clamped", rising(40, -10, 3), kDefault, -30, 20, u"Cooling · ~20° in 30m", u"🍃"},
        {"a fractional horizon shows its whole part", rising(59.6, 0.2, 3), 12.5, 0.6, 60 + 7.5,
         u"Heating · ~67° in 12m", u"🔥"},
        {"an endless horizon is the default", rising(59.6, 0.2, 3), inf, 0.6, 78, u"Heating · ~78° in 30m", u"🔥"},
        {"a horizon that is no number is the default", rising(59.6, 0.2, 3), nan, 0.6, 78, u"Heating · ~78° in 30m",
         u"🔥"},
        {"a horizon past a day is a day", rising(50, 0.2, 3), 1e300, 0.6, 110, u"Heating · ~110° in 1440m", u"⛈️"},
        {"a negative horizon is none", rising(59.6, 0.2, 3), -30, 0.6, 60, u"Heating · ~60° in 0m", u"🔥"},
    };
    for (const auto& c : cases) {
        ThermalForecastStore store;
        feed(store, c.temps, c.horizon);
        EXPECT_NEAR(store.slopePerMin(), c.slope, 1e-9) << c.what;
        EXPECT_NEAR(store.forecastTemp(), c.forecast, 1e-9) << c.what;
        EXPECT_EQ(store.outlook(), QStringView(c.outlook)) << c.what;
        EXPECT_EQ(store.outlookEmoji(), QStringView(c.emoji)) << c.what;
    }
}

TEST(ThermalForecast, TheThresholdsAreStrict) {
    // A slope of exactly 0.4 or -0.35 is still steady, and 85° still shows the milder emoji. NaN
    // fails both slope comparisons and so reads as steady.
    const struct {
        double slope;
        double forecast;
        const char16_t* outlook;
        const char16_t* emoji;
    } cases[] = {
        {0.4, 72.9, u"Steady · ~72°", u"🌤️"},
        {0.41, 85, u"Heating · ~85° in 30m", u"🔥"},
        {0.41, 85.1, u"Heating · ~85° in 30m", u"⛈️"},
        {-0.35, 50, u"Steady · ~50°", u"🌤️"},
        {-0.36, 40, u"Cooling · ~40° in 30m", u"🍃"},
        {std::numeric_limits<double>::quiet_NaN(), 50, u"Steady · ~50°", u"🌤️"},
    };
    for (const auto& c : cases) {
        const auto outlook = ThermalForecastStore::outlookFor(c.slope, c.forecast, kDefault);
        EXPECT_EQ(outlook.text, QStringView(c.outlook)) << c.slope << " " << c.forecast;
        EXPECT_EQ(outlook.emoji, QStringView(c.emoji)) << c.slope << " " << c.forecast;
    }
}

TEST(ThermalForecast, TheWindowKeepsTheNewest45AndSurvivesAStop) {
    ThermalForecastStore store;
    // Samples 0 to 45 are one more than the window holds, so the oldest, 0, is dropped.
    feed(store, rising(0, 1, 46));
    ASSERT_EQ(store.temps().size(), 45);
    EXPECT_EQ(store.temps().first(), 1);
    EXPECT_EQ(store.temps().last(), 45);
    store.start();
    EXPECT_TRUE(store.isStarted());
    ASSERT_EQ(store.temps().size(), 45);  // the start's own tick
    store.stop();
    EXPECT_FALSE(store.isStarted());
    // Stopping keeps the samples already gathered.
    EXPECT_EQ(store.temps().size(), 45);
}

}  // namespace
}  // namespace vantle
