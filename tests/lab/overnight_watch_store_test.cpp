#include "lab/overnight_watch_store.h"
#include "support/defaults_sandbox.h"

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

TEST_F(OvernightWatch, DaysOlderThanTheRetentionWindowAreForgotten) {
    for (const char* day : {"2026-01-01", "2026-01-30", "2026-01-31", "2026-02-28"}) {
        defaults().setInteger(key(day, "samples"), 7);
        defaults().setDouble(key(day, "maxTemp"), 70);
    }
    defaults().setInteger(QStringLiteral("kelvas.overnight.notes"), 1);  // no day: not ours to judge
    OvernightWatchStore store(evening);                                  // 2026-03-01: keeps 2026-01-30 on
    EXPECT_FALSE(defaults().contains(key("2026-01-01", "samples")));
    EXPECT_FALSE(defaults().contains(key("2026-01-01", "maxTemp")));
    EXPECT_FALSE(defaults().contains(key("2026-01-29", "samples")));
    for (const char* day : {"2026-01-30", "2026-01-31", "2026-02-28"}) {
        EXPECT_TRUE(defaults().contains(key(day, "samples"))) << day;
    }
    EXPECT_TRUE(defaults().contains(QStringLiteral("kelvas.overnight.notes")));
    // The day change prunes too.
    store.sampleAt(QDateTime(QDate(2026, 3, 2), QTime(0, 1)), 50, 5);
    EXPECT_FALSE(defaults().contains(key("2026-01-30", "samples")));
    EXPECT_TRUE(defaults().contains(key("2026-01-31", "samples")));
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
    EXPECT_EQ(store.samples(), 1);
    store.start();
    EXPECT_EQ(store.samples(), 1);
    EXPECT_EQ(store.findChildren<QTimer*>().size(), 1);
    store.stop();
    EXPECT_FALSE(store.isStarted());
}

}  // namespace
}  // namespace vantle
