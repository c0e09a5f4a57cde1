/*
 * Feeds the power receipt readings at chosen seconds and checks its totals and its printed text.
 * Two times go in side by side: a wall-clock date that names the session's start and is stored in
 * the defaults, and a steady time point that the counting uses. tickAt adds the span since the
 * previous tick to the energy and to the battery or AC time, reset clears the totals and begins a
 * new session, and markdown prints what has been counted.
 */
#include "lab/power_receipt_store.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"
#include "support/desktop_locale.h"
#include "support/line_layout.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using Readings = PowerReceiptStore::Readings;
using namespace std::chrono_literals;

class PowerReceipt : public test::DefaultsSandbox {
protected:
    // The two origins are unrelated numbers, so code that took a span between the wall clock and
    // the steady one would be far off.
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const PowerReceiptStore::Clock::time_point m0{100'000s};

    PowerReceiptStore::Clock::time_point at(int second) const { return m0 + std::chrono::seconds(second); }
};

// The readings are watts, battery present, on AC and charging. A tick counts the span before it at
// its own power: 5 s at 10 W make 50, 5 s at 4 W raise that to 70, and 5 s at 100 W to 570. The
// last row adds 5 s of battery time, from 62 and not from 65: an earlier time counts nothing but
// becomes the point the next tick counts from.
TEST_F(PowerReceipt, CountsEnergyAndPowerSourceTimeBetweenTicks) {
    PowerReceiptStore store(t0, m0);
    QSignalSpy ticks(&store, &PowerReceiptStore::ticked);
    const struct {
        int atSecond;
        Readings readings;
        double wattSeconds;
        double battery;
        double ac;
    } steps[] = {
        {5, {10, false, false, false}, 50, 0, 0},  // no battery: neither time moves
        {10, {-3, true, false, false}, 50, 5, 0},  // a negative power adds no energy
        {15, {std::numeric_limits<double>::quiet_NaN(), true, false, true}, 50, 5, 5},  // charging counts as AC
        {20, {4, true, true, false}, 70, 5, 10},
        {60, {100, true, true, false}, 70, 5, 10},     // 40 s after sleep: nothing
        {65, {100, true, false, false}, 570, 10, 10},  // counted from the skipped tick
        {65, {100, true, false, false}, 570, 10, 10},  // no time passed
        {62, {100, true, false, false}, 570, 10, 10},  // an earlier time
        {67, {std::numeric_limits<double>::infinity(), true, false, false}, 570, 15, 10},
    };
    // The rows share one store and hold running totals, so their order matters.
    for (const auto& step : steps) {
        store.tickAt(at(step.atSecond), step.readings);
        EXPECT_DOUBLE_EQ(store.wattSeconds(), step.wattSeconds) << step.atSecond;
        EXPECT_DOUBLE_EQ(store.onBatterySeconds(), step.battery) << step.atSecond;
        EXPECT_DOUBLE_EQ(store.onACSeconds(), step.ac) << step.atSecond;
    }
    // Of the nine rows, those at 60, the second 65 and 62 count nothing, which leaves six.
    EXPECT_EQ(ticks.count(), 6) << "only counted ticks announce themselves";
}

// The wall clock stepped 20 s forward during a second: the second at 10 W
// is 10 J, not 210.
TEST_F(PowerReceipt, ATwentySecondWallClockStepCountsTenJoulesForASecondAtTenWatts) {
    static_assert(PowerReceiptStore::Clock::is_steady, "a clock that steps counts its steps");
    PowerReceiptStore store(t0, m0);
    store.tickAt(at(1), Readings{10, true, false, false});
    EXPECT_DOUBLE_EQ(store.wattSeconds(), 10);
    EXPECT_DOUBLE_EQ(store.onBatterySeconds(), 1);
}

TEST_F(PowerReceipt, EachLaunchAndResetBeginsASessionAndStoresItsStart) {
    {
        PowerReceiptStore store(t0, m0);
        EXPECT_EQ(store.sessionStart(), t0);
        EXPECT_EQ(defaults().dateValue(SettingsKeys::powerReceiptSessionStart), t0);
        store.tickAt(at(5), Readings{36, true, false, false});
        // Reset needs both times: the date for the new session start, the steady one as the point
        // the next tick counts from.
        store.reset(t0.addSecs(100), at(100));
        EXPECT_EQ(store.wattSeconds(), 0);
        EXPECT_EQ(store.onBatterySeconds(), 0);
        EXPECT_EQ(store.sessionStart(), t0.addSecs(100));
        EXPECT_EQ(defaults().dateValue(SettingsKeys::powerReceiptSessionStart), t0.addSecs(100));
        // 5 s at 36 W are 180 J. Had the tick at 5 stayed the starting point, the span would be
        // 100 s.
        store.tickAt(at(105), Readings{36, false, false, false});
        EXPECT_EQ(store.wattSeconds(), 180) << "counted from the reset";
    }
    // A relaunch: its totals start at 0, so its session starts with it too.
    const PowerReceiptStore relaunched(t0.addSecs(500));
    EXPECT_EQ(relaunched.sessionStart(), t0.addSecs(500));
    EXPECT_EQ(defaults().dateValue(SettingsKeys::powerReceiptSessionStart), t0.addSecs(500));
}

TEST_F(PowerReceipt, PrintsTheReceiptWithUpToFiveQuietSpenders) {
    PowerReceiptStore store(t0, m0);
    store.tickAt(at(20), Readings{360, true, false, false});  // 7200 J
    // Eight steps of 20 s without power bring the battery time to 180 s, the 3 min below, and
    // leave the energy at 7200 J, which is 2.00 Wh. One long step would not do, since a long gap
    // is taken for sleep.
    for (int i = 0; i < 8; ++i) store.tickAt(at(20 + 20 * (i + 1)), Readings{0, true, false, false});
    // The two marks are Unicode's first strong isolate and its end; they let the date keep its own
    // direction inside the English line.
    const QString since = "Session since: \u2068" + PowerReceiptStore::mediumDateTime(t0, QLocale()) + "\u2069";
    EXPECT_EQ(store.markdown({}), "# Vantle power receipt\n" + since +
                                      "\nEstimated energy: **2.00 Wh** (package power est.)\n"
                                      "On battery: 3 min \u00b7 On AC: 0 min\nVersion: v1.5.8\n");
    QList<GhostLoadRow> rows;
    for (int i = 0; i < 7; ++i) rows.append(GhostLoadRow{QString("p%1").arg(i), 1.0 / (i + 1), 12.5 * i});
    const QStringList lines = store.markdown(rows).split('\n');
    // Five lines of receipt, a blank one, the heading and five of the seven rows. With rows the
    // text has no line break at its end, or split would give one more.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.at(5), "");
    EXPECT_EQ(lines.at(6), "## Quiet spenders (approx CPU-min)");
    EXPECT_EQ(lines.at(7), "- p0 \u2014 1.00 CPU-min (now 0%)");
    EXPECT_EQ(lines.at(8), "- p1 \u2014 0.50 CPU-min (now 12%)") << "printf rounds half to even";
    EXPECT_EQ(lines.at(11), "- p4 \u2014 0.20 CPU-min (now 50%)");
}

TEST(PowerReceiptDates, AreTheLocalesMediumDateAndShortTime) {
    const QDateTime time(QDate(2026, 12, 14), QTime(9, 5));
    EXPECT_EQ(PowerReceiptStore::mediumDateTime(time, QLocale(QLocale::English, QLocale::UnitedStates)),
              "Dec 14, 2026, 9:05 AM");
    EXPECT_EQ(PowerReceiptStore::mediumDateTime(time, QLocale(QLocale::German, QLocale::Germany)),
              "14. Dez. 2026, 09:05");
}

// The receipt is English; its session start is the desktop's. A Hebrew date
// among the English words kept their order, not its own.
TEST_F(PowerReceipt, TheSessionStartReadsInItsOwnDirectionInTheLine) {
    const struct {
        const char* locale;
        bool rightToLeft;
    } cases[] = {{"he_IL", true}, {"de_DE", false}, {"en_US", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const test::DesktopLocale desktop(QString::fromLatin1(c.locale));
        const QString line = PowerReceiptStore(t0).markdown({}).section(u'\n', 1, 1);
        ASSERT_TRUE(line.startsWith(QStringLiteral("Session since: "))) << line.toStdString();
        // The start is held in UTC, and near midnight the local day can be another, so the digits
        // to look for come from the local date.
        const QDate date = t0.toLocalTime().date();
        const test::LineLayout layout(line);
        const double day = layout.xOf(QLocale().toString(date, QStringLiteral("d")));
        const double year = layout.xOf(QLocale().toString(date, QStringLiteral("yyyy")));
        const double colon = layout.xOf(QStringLiteral(":"));
        EXPECT_GT(day, colon) << "after the English words";
        EXPECT_GT(year, colon) << "after the English words";
        // The three locales write the day before the year. Laid out from right to left, what comes
        // first has the larger x, so the comparison shows the direction.
        EXPECT_EQ(day > year, c.rightToLeft) << line.toStdString();
    }
}

}  // namespace
}  // namespace vantle
