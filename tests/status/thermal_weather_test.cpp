/*
 * Checks how temperature, load, thermal state and running work become one of five kinds of
 * weather, and what each kind is called and drawn as. The rules are tested through classify, which
 * gets its inputs as arguments, so a table can probe both sides of each limit. The last test goes
 * through current, which reads the shared monitors and tools, and therefore needs monitors that
 * have not sampled yet.
 */
#include "sampling/thermal_weather.h"

#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;
using platform::ThermalState;

// The full title is Heatwave, while the menu bar slot shortens it to Heat, so the two texts cannot
// stand in for each other.
TEST(ThermalWeatherKind, TitlesSymbolsAndGlyphs) {
    const struct {
        Kind kind;
        const char* title;
        const char* symbol;
        const char16_t* glyph;
    } cases[] = {
        {Kind::clear, "Clear", "sun.min", u"○"},    {Kind::breezy, "Breezy", "wind", u"◔"},
        {Kind::humid, "Humid", "humidity", u"◑"},   {Kind::heatwave, "Heatwave", "thermometer.sun", u"◕"},
        {Kind::storm, "Storm", "cloud.bolt", u"●"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(symbolName(c.kind), QString::fromUtf8(c.symbol));
        EXPECT_EQ(glyph(c.kind), QStringView(c.glyph));
    }
}

// Rows come in pairs around the limits. For example, 77.9 °C is breezy and 78 is humid, and 89 °C
// with 91 % load stays humid just under both heatwave limits, 90 °C and 92 %.
TEST(ThermalWeather, FirstRuleThatHoldsWins) {
    // Every ordered comparison with NaN is false, so turning a comparison round in classify can
    // change the NaN rows while all the others still pass.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto N = ThermalState::Nominal;
    const struct {
        double temperature;
        double load;
        ThermalState state;
        bool tool;
        bool building;
        Kind expected;
    } cases[] = {
        // The build rule needs 75 °C.
        {74.9, 10, N, false, true, Kind::breezy},
        {75, 10, N, false, true, Kind::heatwave},
        {75, 10, N, false, false, Kind::breezy},
        {77.9, 10, N, false, false, Kind::breezy},
        {78, 10, N, false, false, Kind::humid},
        {89, 91, N, false, false, Kind::humid},
        {89.9, 10, N, false, false, Kind::humid},
        {90, 10, N, false, false, Kind::heatwave},
        {30, 92, N, false, false, Kind::heatwave},
        {30, 69.9, N, false, false, Kind::breezy},
        {30, 70, N, false, false, Kind::humid},
        // A running stress test or benchmark, whatever the readings.
        {30, 0, N, true, false, Kind::storm},
        {30, 0, ThermalState::Fair, false, false, Kind::humid},
        {30, 0, ThermalState::Serious, false, false, Kind::heatwave},
        {30, 0, ThermalState::Critical, false, false, Kind::storm},
        {54, 34, N, false, false, Kind::clear},
        {55, 34, N, false, false, Kind::breezy},
        {54, 35, N, false, false, Kind::breezy},
        {0, 0, N, false, false, Kind::clear},
        // A load that is not a number is humid; the hotter rules still come first.
        {30, nan, N, false, false, Kind::humid},
        {95, nan, N, false, false, Kind::heatwave},
        // A temperature that is not a number decides nothing.
        {nan, 10, N, false, false, Kind::clear},
        {nan, 40, N, false, true, Kind::breezy},
    };
    for (const auto& c : cases) {
        // The fields are filled by position, and temperature and load are both doubles, so
        // swapping them would still compile.
        const ThermalWeather::Inputs in{c.temperature, c.load, c.state, c.tool, c.building};
        EXPECT_EQ(ThermalWeather::classify(in), c.expected)
            << c.temperature << " °C, " << c.load << " %, state " << static_cast<int>(c.state) << ", tool " << c.tool
            << ", building " << c.building;
    }
}

// The shared monitors before their first sample: 0 °C, no load, nominal.
TEST(ThermalWeather, CurrentReadsTheSharedMonitorsAndTools) {
    EXPECT_EQ(ThermalWeather::current(), Kind::clear);
    BenchmarkRunner::shared().run();
    EXPECT_EQ(ThermalWeather::current(), Kind::storm);
    // The benchmark has to end before the stress tester starts, or the second storm could come
    // from either tool.
    BenchmarkRunner::shared().cancel();
    EXPECT_EQ(ThermalWeather::current(), Kind::clear);
    StressTester::shared().start();
    EXPECT_TRUE(StressTester::shared().isRunning());
    EXPECT_EQ(ThermalWeather::current(), Kind::storm);
    // Both tools are shared objects, so a stress test left running would turn every later reading
    // into a storm.
    StressTester::shared().stop();
    EXPECT_EQ(ThermalWeather::current(), Kind::clear);
}

}  // namespace
}  // namespace vantle
