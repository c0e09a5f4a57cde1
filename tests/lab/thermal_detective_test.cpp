/*
 * Feeds hand-built evidence to the detective and compares the resulting report text word for word:
 * bullets, headline and suggestion. Each detective test starts from one calm baseline and changes
 * only the fields its cases need, so a differing line points to the changed field. The last test
 * passes a finished report, with a separate context for session and farm state, to the alibi
 * renderer. Nothing here reads the running machine's sensors or processes.
 */
#include "lab/lab_alibi.h"
#include "lab/thermal_detective.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;

ProcessSnapshot suspect(const char* name, double cpu) {
    ProcessSnapshot p;
    p.name = QString::fromUtf8(name);
    p.cpuPercent = cpu;
    return p;
}

// The shared baseline: no processes, no build, a battery at 80% on AC and mild weather. Expected
// texts below repeat its numbers, such as 55.4 shown as 55°C, so changing a value here breaks
// tests that never mention it.
ThermalDetective::Evidence onAC() {
    ThermalDetective::Evidence e;
    e.weather = Kind::breezy;
    e.cpu.totalUsage = 20;
    e.cpu.temperature = 55.4;
    e.battery.isPresent = true;
    e.battery.levelPercent = 80;
    e.battery.isOnAC = true;
    return e;
}

TEST(ThermalDetective, BulletsKeepTheirOrderAndThresholds) {
    ThermalDetective::Evidence e = onAC();
    // The list is taken in the order given. Here 45.2 becomes the top bullet as 45%, 3 just earns
    // a line and 2.9 doesn't. The fourth entry gets none even at 50%, so a high load alone doesn't
    // earn a bullet.
    e.busiest = {suspect("clang", 45.2), suspect("ld", 3), suspect("zsh", 2.9), suspect("ignored", 50)};
    e.cpu.isLowPowerModeEnabled = true;
    e.cpu.thermalState = platform::ThermalState::Serious;
    e.building = true;
    e.matchedNames = {QStringLiteral("clang"), QStringLiteral("ld")};
    const DetectiveReport report = ThermalDetective::investigate(e);
    EXPECT_EQ(report.bullets, QStringList({
                                  QStringLiteral("Top CPU: clang (45%)"),
                                  QStringLiteral("ld · 3%"),
                                  QStringLiteral("Power: on AC (80%)"),
                                  QStringLiteral("Power Saver is ON"),
                                  QStringLiteral("Thermal weather: Breezy · 55°C · CPU 20%"),
                                  QStringLiteral("Linux thermal: SERIOUS"),
                                  QStringLiteral("Compile farm active: clang, ld"),
                              }));
    EXPECT_EQ(report.weather, Kind::breezy);
}

TEST(ThermalDetective, FewestBulletsAndPowerSources) {
    const struct {
        bool present;
        bool charging;
        bool ac;
        const char* bullet;
    } cases[] = {
        {false, false, false, "Power: desktop / no battery"},
        {true, true, true, "Power: charging (80%)"},
        {true, false, true, "Power: on AC (80%)"},
        {true, false, false, "Power: on battery (80%)"},
    };
    for (const auto& c : cases) {
        ThermalDetective::Evidence e = onAC();
        // Charging is decided before AC: the second case sets both flags and expects the charging
        // text.
        e.battery.isPresent = c.present;
        e.battery.isCharging = c.charging;
        e.battery.isOnAC = c.ac;
        // A value outside the named states must still give a bullet, with the text UNKNOWN.
        e.cpu.thermalState = static_cast<platform::ThermalState>(17);
        const DetectiveReport report = ThermalDetective::investigate(e);
        // With no processes, Power Saver or build, only power, weather and thermal state remain.
        // The assert stops the test before the indexing below could run past a shorter list.
        ASSERT_EQ(report.bullets.size(), 3) << c.bullet;
        EXPECT_EQ(report.bullets[0], QLatin1String(c.bullet));
        EXPECT_EQ(report.bullets[2], u"Linux thermal: UNKNOWN");
    }
}

TEST(ThermalDetective, SmallProcessesGiveOnlyTheBulletsTheyEarn) {
    ThermalDetective::Evidence e = onAC();
    // The first process needs more than the others to be listed: 7% gives it no top bullet, while
    // 5% is enough for the second. The third, at 2%, falls below the 3% limit.
    e.busiest = {suspect("a", 7), suspect("b", 5), suspect("c", 2)};
    e.building = true;  // in its clear period: no tool names
    const DetectiveReport report = ThermalDetective::investigate(e);
    EXPECT_EQ(report.bullets.first(), u"b · 5%");
    EXPECT_EQ(report.bullets.last(), u"Compile farm active");
}

// Headline and suggestion are chosen separately, so one process can decide the first and not the
// second. At 45% on battery, quitting it comes before plugging in; at 15% it is still named, but
// the advice turns to power. At 14.9% it is passed over and the running build is blamed.
TEST(ThermalDetective, HeadlinesAndSuggestionsTakeTheFirstRuleThatHolds) {
    const struct {
        const char* what;
        double topCPU;  // < 0: no process
        bool onBattery;
        bool noBattery;
        bool building;
        Kind weather;
        double load;
        const char* headline;
        const char* suggestion;
    } cases[] = {
        {"busy process on battery", 45, true, false, false, Kind::clear, 10, "Warm because top is busy",
         "Quit or pause top if you don't need it, then wait a minute for temps to fall."},
        {"15 % names it, 39 % is not enough to quit", 15, true, false, false, Kind::clear, 10,
         "Warm because top is busy", "Plug in AC or enable Power Saver to reduce heat while on battery."},
        {"a desktop never plugs in", 14.9, false, true, true, Kind::clear, 10, "Warm because a compile farm is running",
         "Let the build finish — compile-farm cool-down will lower sampling after tools exit."},
        {"storm at low load", -1, false, false, false, Kind::storm, 20, "Warm — thermal pressure is elevated",
         "Close heavy apps, unplug accessories if needed, and give the chassis a minute to cool."},
        {"humid and loaded", -1, false, false, false, Kind::humid, 50, "Warm because overall CPU load is high",
         "Close heavy apps, unplug accessories if needed, and give the chassis a minute to cool."},
        {"calm", -1, false, false, false, Kind::breezy, 49.9, "Not especially hot right now",
         "You're fine. Keep an eye on top processes if heat returns."},
    };
    for (const auto& c : cases) {
        ThermalDetective::Evidence e = onAC();
        if (c.topCPU >= 0) e.busiest = {suspect("top", c.topCPU)};
        // The battery stays present here, so clearing AC alone means running on battery.
        if (c.onBattery) e.battery.isOnAC = false;
        if (c.noBattery) e.battery.isPresent = false;
        e.building = c.building;
        e.weather = c.weather;
        e.cpu.totalUsage = c.load;
        const DetectiveReport report = ThermalDetective::investigate(e);
        // The expected texts hold dashes outside Latin-1, so they have to be decoded as UTF-8.
        EXPECT_EQ(report.headline, QString::fromUtf8(c.headline)) << c.what;
        EXPECT_EQ(report.suggestion, QString::fromUtf8(c.suggestion)) << c.what;
    }
}

TEST(LabAlibi, RendersTheReportWithTheSessionAndFarmState) {
    ThermalDetective::Evidence e = onAC();
    e.weather = Kind::humid;
    // A process may use more than one core, so its load isn't capped at 100: 153.4 is shown as
    // 153%.
    e.busiest = {suspect("clang", 153.4)};
    const DetectiveReport report = ThermalDetective::investigate(e);
    LabAlibi::Context context;
    context.whisperOn = true;
    context.coolingDown = true;
    // 7200 watt-seconds divided by 3600 gives the 2.00 Wh in the last line.
    context.wattSeconds = 7200;
    // A fixed UTC time keeps the text the same in every time zone. The 700 ms are dropped, not
    // rounded up.
    context.now = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 700), Qt::UTC);
    // The whole text is compared, blank lines and version included, so a change to the reported
    // version has to be made here too.
    EXPECT_EQ(LabAlibi::report(report, context),
              u"# Vantle process alibi\n"
              u"Time: 2026-03-01T14:05:09Z\n"
              u"Version: v1.5.8\n"
              u"Weather: Humid\n"
              u"\n"
              u"## Warm because clang is busy\n"
              u"- Top CPU: clang (153%)\n"
              u"- Power: on AC (80%)\n"
              u"- Thermal weather: Humid · 55°C · CPU 20%\n"
              u"- Linux thermal: NOMINAL\n"
              u"\n"
              u"Suggestion: Quit or pause clang if you don't need it, then wait a minute for temps to fall.\n"
              u"\n"
              u"Whisper: on\n"
              u"Compile-farm: cool-down\n"
              u"Power est.: 2.00 Wh this session");
    const struct {
        bool building;
        bool coolingDown;
        const char16_t* line;
    } farms[] = {{true, true, u"Compile-farm: building"}, {false, false, u"Compile-farm: idle"}};
    for (const auto& f : farms) {
        // Building wins over cooling down when both are set, and idle needs both to be off. The
        // context is reused, so each case sets both flags.
        context.building = f.building;
        context.coolingDown = f.coolingDown;
        EXPECT_TRUE(LabAlibi::report(report, context).contains(QStringView(f.line))) << f.building;
    }
}

}  // namespace
}  // namespace vantle
