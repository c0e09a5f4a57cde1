#include "lab/overnight_watch_store.h"
#include "sampling/cpu_monitor.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

class OvernightWatch : public test::DefaultsSandbox {
protected:
    const QDateTime evening{QDate(2026, 3, 1), QTime(22, 0)};  // local
    static QString key(const char* day, const char* field) {
        return OvernightWatchStore::key(QString::fromLatin1(day), QString::fromLatin1(field));
    }
};

TEST_F(OvernightWatch, AFreshDayReportsZeros) {
    const OvernightWatchStore store(evening);
    EXPECT_EQ(store.dayKey(), u"2026-03-01");
    EXPECT_EQ(store.morningReport(),
              u"Overnight watch (2026-03-01)\nSamples: 0 (~min)\nMax temp: 0.0°C\nMax CPU: 0%\nMinutes ≥ 80°C: 0");
}

TEST_F(OvernightWatch, SamplesKeepMaximaAndCountMinutesAtOrAbove80) {
    OvernightWatchStore store(evening);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double temperature;
        double load;
    } samples[] = {{71.26, 40}, {80.0, 88.4}, {79.9, 20}, {nan, nan}, {85, 10}};
    for (const auto& s : samples) store.sampleAt(evening, s.temperature, s.load);
    EXPECT_EQ(store.samples(), 5);
    EXPECT_EQ(store.maxTemp(), 85);
    EXPECT_EQ(store.maxCPU(), 88.4);
    EXPECT_EQ(store.minutesAboveWarn(), 2);
    EXPECT_EQ(store.morningReport(),
              u"Overnight watch (2026-03-01)\nSamples: 5 (~min)\nMax temp: 85.0°C\nMax CPU: 88%\nMinutes ≥ 80°C: 2");
    EXPECT_EQ(defaults().doubleValue(key("2026-03-01", "maxTemp")), 85);
    EXPECT_EQ(defaults().doubleValue(key("2026-03-01", "maxCPU")), 88.4);
    EXPECT_EQ(defaults().doubleValue(key("2026-03-01", "minsWarn")), 2);
    EXPECT_EQ(defaults().integerValue(key("2026-03-01", "samples")), 5);
}

TEST_F(OvernightWatch, ALaunchTheSameDayContinuesAndTheFirstSampleAfterMidnightStartsOver) {
    {
        OvernightWatchStore store(evening);
        store.sampleAt(evening, 82, 50);
    }
    OvernightWatchStore again(evening.addSecs(3600));
    EXPECT_EQ(again.samples(), 1);
    EXPECT_EQ(again.maxTemp(), 82);
    again.sampleAt(evening.addSecs(3600), 60, 30);
    EXPECT_EQ(again.samples(), 2);
    EXPECT_EQ(again.minutesAboveWarn(), 1);

    const QDateTime afterMidnight(QDate(2026, 3, 2), QTime(0, 1));
    again.sampleAt(afterMidnight, 50, 5);
    EXPECT_EQ(again.dayKey(), u"2026-03-02");
    EXPECT_EQ(again.samples(), 1);
    EXPECT_EQ(again.maxTemp(), 50);
    EXPECT_EQ(again.minutesAboveWarn(), 0);
    EXPECT_EQ(defaults().integerValue(key("2026-03-02", "samples")), 1);
    EXPECT_EQ(defaults().integerValue(key("2026-03-01", "samples")), 2);
}

// The newest 30 stored days stay, counted among the days stored: a clock far
// ahead makes the real days no older.
TEST_F(OvernightWatch, OnlyTheNewest30StoredDaysAreKept) {
    const QDate first(2025, 6, 1);
    // 31 days, a week apart: the first is the one too many.
    for (int i = 0; i < 31; ++i) {
        const QString day = first.addDays(7 * i).toString(QStringLiteral("yyyy-MM-dd"));
        defaults().setInteger(OvernightWatchStore::key(day, QStringLiteral("samples")), 7);
        defaults().setDouble(OvernightWatchStore::key(day, QStringLiteral("maxTemp")), 70);
    }
    defaults().setInteger(QStringLiteral("kelvas.overnight.notes"), 1);  // no day: not ours to judge
    OvernightWatchStore::pruneOldDays();
    EXPECT_FALSE(defaults().contains(key("2025-06-01", "samples")));
    EXPECT_FALSE(defaults().contains(key("2025-06-01", "maxTemp")));
    EXPECT_TRUE(defaults().contains(key("2025-06-08", "samples")));
    EXPECT_TRUE(defaults().contains(key("2025-12-28", "maxTemp")));
    EXPECT_TRUE(defaults().contains(QStringLiteral("kelvas.overnight.notes")));

    // A launch and a sample a year ahead: one new day, and only the oldest goes.
    const QDateTime yearAhead(QDate(2027, 3, 1), QTime(12, 0));
    OvernightWatchStore store(yearAhead);
    store.sampleAt(yearAhead, 50, 5);
    EXPECT_TRUE(defaults().contains(key("2025-06-08", "samples")));
    store.sampleAt(yearAhead.addDays(1), 50, 5);  // the day change prunes
    EXPECT_FALSE(defaults().contains(key("2025-06-08", "samples")));
    EXPECT_TRUE(defaults().contains(key("2025-06-15", "samples")));
}

// A step of the wall clock: what the three stored days hold stays, and the
// samples taken meanwhile land on a day that is there.
TEST_F(OvernightWatch, AStepOfTheClockKeepsTheStoredDays) {
    const QDateTime noon(QDate(2026, 3, 3), QTime(12, 0));
    const struct {
        const char* name;
        QDateTime step;       // where the clock goes for one sample
        const char* stepDay;  // kept afterwards, or none
        qint64 todaySamples;  // on 2026-03-03 once the clock is back
    } cases[] = {
        // Ahead from a day this run started: the sample taken there counts for today.
        {"40 s a year ahead", noon.addYears(1), nullptr, 3},
        // Back to a stored day: it continues, and today goes on where it was.
        {"a day back", noon.addDays(-1), "2026-03-02", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDefaults();
        for (const char* day : {"2026-03-01", "2026-03-02", "2026-03-03"}) {
            defaults().setInteger(key(day, "samples"), 100);
            defaults().setDouble(key(day, "maxTemp"), 70);
            defaults().setDouble(key(day, "minsWarn"), 4);
        }
        OvernightWatchStore store(noon);
        store.sampleAt(noon, 85, 10);
        store.sampleAt(c.step, 90, 20);
        store.sampleAt(noon.addSecs(60), 60, 30);
        EXPECT_EQ(store.dayKey(), u"2026-03-03");
        EXPECT_EQ(store.samples(), 100 + c.todaySamples);
        EXPECT_EQ(defaults().integerValue(key("2026-03-03", "samples")), 100 + c.todaySamples);
        EXPECT_EQ(defaults().integerValue(key("2026-03-01", "samples")), 100);
        if (c.stepDay) {
            EXPECT_EQ(defaults().integerValue(key(c.stepDay, "samples")), 101);
            EXPECT_EQ(defaults().doubleValue(key(c.stepDay, "maxTemp")), 90);
            EXPECT_EQ(store.maxTemp(), 85);
        } else {
            EXPECT_EQ(store.maxTemp(), 90);
            EXPECT_EQ(store.minutesAboveWarn(), 4 + 2);
            const QString ahead = OvernightWatchStore::dayKeyOf(c.step);
            for (const char* field : {"samples", "maxTemp", "maxCPU", "minsWarn"}) {
                EXPECT_FALSE(defaults().contains(OvernightWatchStore::key(ahead, QString::fromLatin1(field)))) << field;
            }
        }
    }
}

// A day this run found stored is the past's, whatever the clock says of it:
// going back from it leaves it as it is.
TEST_F(OvernightWatch, GoingBackFromADayFoundStoredLeavesIt) {
    const QDateTime ahead(QDate(2027, 3, 3), QTime(12, 0));
    defaults().setInteger(key("2027-03-03", "samples"), 40);
    OvernightWatchStore store(ahead);
    store.sampleAt(ahead, 60, 10);
    store.sampleAt(ahead.addYears(-1), 60, 10);
    EXPECT_EQ(store.samples(), 1);
    EXPECT_EQ(defaults().integerValue(key("2027-03-03", "samples")), 41);
}

TEST_F(OvernightWatch, StoredFiguresOfTheWrongKindReadAsZero) {
    defaults().setString(key("2026-03-01", "maxTemp"), QStringLiteral("hot"));
    defaults().setDouble(key("2026-03-01", "maxCPU"), -5);
    defaults().setInteger(key("2026-03-01", "samples"), -3);
    const OvernightWatchStore store(evening);
    EXPECT_EQ(store.maxTemp(), 0);
    EXPECT_EQ(store.maxCPU(), 0);
    EXPECT_EQ(store.samples(), 0);
}

TEST_F(OvernightWatch, ASecondStartNeitherSamplesNorAddsATimer) {
    OvernightWatchStore store;
    store.start();
    const qint64 taken = store.samples();
    store.start();
    EXPECT_EQ(store.samples(), taken);
    EXPECT_EQ(store.findChildren<QTimer*>().size(), 1);
    store.stop();
    EXPECT_FALSE(store.isStarted());
}

// Started at launch before the CPU monitor, the watch stored a day's maximum
// temperature and load of 0 from the readings no tick had made yet. Its first
// sample waits for the monitor's first reading.
TEST_F(OvernightWatch, NothingIsStoredBeforeTheCPUMonitorsFirstReading) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus systemBus{test::PrivateBus::Kind::System};  // no daemon of this machine answers
    OvernightWatchStore store;
    store.start();
    EXPECT_EQ(store.samples(), 0);
    const auto stored = [&](const char* field) {
        return defaults().doubleValue(OvernightWatchStore::key(store.dayKey(), QString::fromLatin1(field)));
    };
    EXPECT_EQ(stored("maxTemp"), std::nullopt);
    EXPECT_EQ(stored("maxCPU"), std::nullopt);

    CPUMonitor::shared().start();
    ASSERT_TRUE(test::spinUntil([&] { return store.samples() == 1; }));
    EXPECT_TRUE(CPUMonitor::shared().hasMeasuredLoad());
    EXPECT_GE(store.maxTemp(), 15) << "the coolest temperature the monitor publishes";
    EXPECT_EQ(stored("maxTemp"), store.maxTemp());
    EXPECT_EQ(stored("maxCPU"), store.maxCPU());

    // Started again (the Lab tab comes on screen) with a reading there: no sample, no second timer.
    store.start();
    EXPECT_EQ(store.samples(), 1);
    EXPECT_EQ(store.findChildren<QTimer*>().size(), 1);
    CPUMonitor::shared().stop();
    store.stop();
}

}  // namespace
}  // namespace vantle
