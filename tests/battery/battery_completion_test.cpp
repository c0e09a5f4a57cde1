// The completion step: minutes from capacity and current, the live estimate,
// the level-fall power estimate and the two texts.
#include "battery/battery_test_support.h"

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;

// Builds records in memory and runs them through BatteryMonitor::finishSnapshot, so no reader,
// queue or monitor object takes part. This base is a pack on battery power without readings. The
// helpers charging and onBattery add the power source and the watts, a test sets the figures it
// needs, and finished returns the completed copy. The live estimate is also called directly, with
// its own times.
Snapshot present() {
    Snapshot s;
    s.isPresent = true;
    s.levelKnown = true;
    return s;
}

Snapshot charging(double watts) {
    Snapshot s = present();
    s.isCharging = true;
    s.isOnAC = true;
    s.chargeWatts = watts;
    return s;
}

// Pack power carries the sign, negative while discharging, and chargeWatts is its magnitude.
Snapshot onBattery(double watts) {
    Snapshot s = present();
    s.chargeWatts = watts;
    s.packWattsSigned = -watts;
    return s;
}

// Takes the record by value, so a test can finish the same one repeatedly with different
// histories. The previous reading is given as an age in seconds, counted back from a fixed now:
// 600 becomes at(400).
Snapshot finished(Snapshot s, std::optional<int> prevLevel = std::nullopt,
                  std::optional<double> secondsSincePrevious = std::nullopt,
                  std::optional<double> drain = std::nullopt) {
    const auto now = at(1000);
    std::optional<BatteryMonitor::TimePoint> previous;
    if (secondsSincePrevious) previous = at(1000 - *secondsSincePrevious);
    BatteryMonitor::finishSnapshot(s, prevLevel, previous, drain, now);
    return s;
}

TEST(Completion, NoBattery) {
    Snapshot s = charging(20);
    s.isPresent = false;
    s = finished(s);
    EXPECT_EQ(s.chargeRateText, "No battery");
    EXPECT_EQ(s.powerSource, "AC / Desktop");
    // Finishing reports the missing pack through the texts and leaves the charging flag as it was
    // set.
    EXPECT_TRUE(s.isCharging);
}

TEST(Completion, ChargingTexts) {
    EXPECT_EQ(finished(charging(2.0)).chargeRateText, "2.0 W");
    // 0.1 W is too little to be shown, so the text falls back to the minutes alone.
    Snapshot withMinutes = charging(0.1);
    withMinutes.timeToFullMinutes = 85;
    EXPECT_EQ(finished(withMinutes).chargeRateText, "85 min");
    withMinutes.chargeWatts = 31.26;
    EXPECT_EQ(finished(withMinutes).chargeRateText, "31.3 W · 85 min");
    Snapshot rising = charging(0.1);
    rising.levelPercent = 50;
    // From 48 to 50 % in 600 s is 2 points in a sixth of an hour, 12 %/hr. The same rise in 3 s
    // would be 2400 %/hr, and the text then names no rate.
    EXPECT_EQ(finished(rising, 48, 600).chargeRateText, "+12.0%/hr");
    EXPECT_EQ(finished(rising, 48, 3).chargeRateText, "Charging");
    EXPECT_EQ(finished(charging(0)).powerSource, "AC Power");
}

TEST(Completion, MinutesFromCapacityAndCurrent) {
    Snapshot s = charging(20);
    s.amperageMa = 1500;
    s.rawCurrentMah = 3000;
    s.rawMaxMah = 4500;
    // This 65535 does not survive as an estimate: the missing 1500 mAh at 1500 mA replaces it with
    // 60 minutes.
    s.timeToFullMinutes = 65535;
    EXPECT_EQ(finished(s).timeToFullMinutes, 60);
    s.amperageMa = 60;  // a trickle: 25 hours is no estimate
    s.timeToFullMinutes.reset();
    EXPECT_EQ(finished(s).timeToFullMinutes, std::nullopt);

    Snapshot d = onBattery(0);
    // Discharge current is negative; 2700 mAh at 900 mA lasts 3 hours. At 50 mA it would be 54
    // hours, which is dropped like the long charge above.
    d.amperageMa = -900;
    d.rawCurrentMah = 2700;
    const Snapshot out = finished(d);
    EXPECT_EQ(out.timeRemainingMinutes, 180);
    EXPECT_EQ(out.remainingSource, "UPower/pmset");
    d.amperageMa = -50;
    EXPECT_EQ(finished(d).timeRemainingMinutes, std::nullopt);
}

TEST(Completion, OnACTexts) {
    Snapshot s = present();
    s.isOnAC = true;
    // On AC without charging, 100 % is enough to mark the record fully charged, and 99 % is not.
    s.levelPercent = 100;
    Snapshot out = finished(s);
    EXPECT_EQ(out.chargeRateText, "Full");
    EXPECT_TRUE(out.isFullyCharged);
    EXPECT_EQ(out.liveEstimateMinutes, std::nullopt);
    s.levelPercent = 99;
    out = finished(s);
    EXPECT_EQ(out.chargeRateText, "Plugged in");
    EXPECT_FALSE(out.isFullyCharged);
}

TEST(Completion, OnBatteryTexts) {
    Snapshot s = onBattery(7.24);
    s.timeRemainingMinutes = 95;
    // The text uses the typographic minus sign, not a hyphen, so expected strings must too.
    EXPECT_EQ(finished(s).chargeRateText, "−7.2 W · 95 min");
    EXPECT_EQ(finished(onBattery(7.24)).chargeRateText, "−7.2 W");
    EXPECT_EQ(finished(onBattery(0.1)).chargeRateText, "On battery");
    EXPECT_EQ(finished(onBattery(0.1)).powerSource, "Battery Power");
}

TEST(Completion, LevelFallPower) {
    Snapshot s = onBattery(0);
    s.levelPercent = 59;
    s.rawMaxMah = 4000;
    s.voltageMv = 11400;
    // One point of 4000 mAh is 40 mAh, or 0.456 Wh at 11.4 V; spent in 30 s, that is 54.72 W.
    const Snapshot stored = finished(s, 60, 30);
    EXPECT_NEAR(stored.chargeWatts, 54.72, 0.01);
    EXPECT_NEAR(stored.packWattsSigned, -54.72, 0.01);
    // About 205 W over 8 s: dropped, not clamped.
    EXPECT_EQ(finished(s, 60, 8).chargeWatts, 0);
    // 7 s would mean about 235 W.
    EXPECT_EQ(finished(s, 60, 7).chargeWatts, 0);
}

TEST(LiveEstimate, MedianOfTheCandidates) {
    Snapshot s = onBattery(0);
    s.rawCurrentMah = 2000;
    s.amperageMa = -1000;  // 120 min
    s.levelPercent = 50;
    // No previous level or time is passed, which keeps the level-fall candidate out of these
    // medians.
    const auto estimate = [&](const Snapshot& record, std::optional<double> drain) {
        return BatteryMonitor::estimateRemainingMinutes(record, std::nullopt, std::nullopt, drain, at(0));
    };
    Snapshot three = s;
    three.chargeWatts = 9.2;               // 150 min at the nominal 11.5 V
    EXPECT_EQ(estimate(three, 7.5), 150);  // with 400 from the drain rate
    // With two candidates, 120 and 400, the lower one is the answer, not their mean of 260.
    EXPECT_EQ(estimate(s, 7.5), 120);
    EXPECT_EQ(estimate(onBattery(0), std::nullopt), std::nullopt);
    Snapshot plugged = three;
    // The three candidates are still at hand, but being on AC rules out an estimate.
    plugged.isOnAC = true;
    EXPECT_EQ(estimate(plugged, 7.5), std::nullopt);
    // The level-fall candidate: 2 points in 0.1 h is 20 %/h, 150 min left at 50 %.
    EXPECT_EQ(BatteryMonitor::estimateRemainingMinutes(onBattery(0), std::nullopt, std::nullopt, std::nullopt, at(0)),
              std::nullopt);
    Snapshot falling = present();
    falling.levelPercent = 50;
    EXPECT_EQ(BatteryMonitor::estimateRemainingMinutes(falling, 52, at(-360), std::nullopt, at(0)), 150);
}

}  // namespace
}  // namespace vantle::test
