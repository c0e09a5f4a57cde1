// The last step of a collection: time estimates from capacity and current,
// the live minutes-to-empty estimate, the level-fall power estimate and the
// power-source and charge-rate texts.
#include "battery/battery_monitor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantle {

namespace {

// Used for power and energy sums when a snapshot carries no voltage reading.
constexpr double kNominalPackVolts = 11.5;

// The rounded value when it lies within [low, high]; out-of-window results are dropped, never clamped.
std::optional<int> roundedWithin(double value, int low, int high) {
    // Rounding comes before the window test, so 1439.4 passes a high of 1439 while 1439.5 becomes
    // 1440 and is dropped. The finite check is needed because NaN fails both comparisons and would
    // otherwise reach the int conversion.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < low || rounded > high) return std::nullopt;
    return int(rounded);
}

double elapsedSeconds(BatteryMonitor::TimePoint now, BatteryMonitor::TimePoint since) {
    return std::chrono::duration<double>(now - since).count();
}

double packVolts(const BatterySnapshot& s) { return s.voltageMv ? *s.voltageMv / 1000.0 : kNominalPackVolts; }

}  // namespace

// The order matters: minutes are filled first, then the power from a level fall, and the texts
// last because they show both. Missing values are filled in place; a valid time from a source is
// kept.
void BatteryMonitor::finishSnapshot(Snapshot& s, std::optional<int> prevLevel, std::optional<TimePoint> prevSampleTime,
                                    std::optional<double> smoothedDrainPctPerHour, TimePoint now) {
    if (!s.isPresent) {
        s.chargeRateText = QStringLiteral("No battery");
        s.powerSource = QStringLiteral("AC / Desktop");
        return;
    }
    if (s.isCharging) {
        s.liveEstimateMinutes.reset();
        // Charging current is positive here. The strict capacity comparison keeps the remaining
        // charge above zero.
        if (s.amperageMa && *s.amperageMa >= 51 && !BatterySnapshot::isValidMinutes(s.timeToFullMinutes) &&
            s.rawCurrentMah && s.rawMaxMah && *s.rawCurrentMah < *s.rawMaxMah) {
            // With 3000 of 5000 mAh at 2000 mA, 2000 mAh are missing, which gives 60 minutes.
            const double minutes = double(*s.rawMaxMah - *s.rawCurrentMah) / *s.amperageMa * 60;
            if (const auto m = roundedWithin(minutes, 1, 1439)) s.timeToFullMinutes = m;
        }
    } else {
        // Discharge current is negative, so it is negated below; 4000 mAh at -1000 mA gives 240
        // minutes.
        if (s.amperageMa && !s.isOnAC && *s.amperageMa <= -51 &&
            !BatterySnapshot::isValidMinutes(s.timeRemainingMinutes) && s.rawCurrentMah && *s.rawCurrentMah >= 1) {
            const double minutes = double(*s.rawCurrentMah) / -double(*s.amperageMa) * 60;
            if (const auto m = roundedWithin(minutes, 1, 2879)) s.timeRemainingMinutes = m;
        }
        // Set on battery even when a source gave a remaining time; the two values stand side by
        // side.
        s.liveEstimateMinutes = s.isOnAC ? std::nullopt
                                         : estimateRemainingMinutes(s, prevLevel, prevSampleTime,
                                                                    smoothedDrainPctPerHour, now);
    }
    if (s.remainingSource.isEmpty() && (s.timeRemainingMinutes || s.timeToFullMinutes)) {
        s.remainingSource = battery_source::powerSourceAPI + '/' + battery_source::pmset;
    }

    // Fallback for a battery in use whose pack power reads as practically zero: the fall in level
    // since the previous pass stands in for it.
    if (!s.isCharging && !s.isOnAC && std::fabs(s.packWattsSigned) < 0.1 && prevLevel && prevSampleTime &&
        s.rawMaxMah && *s.rawMaxMah >= 1) {
        const double elapsed = elapsedSeconds(now, *prevSampleTime);
        const int drop = *prevLevel - s.levelPercent;
        if (elapsed >= 8 && drop >= 1) {
            // A fall of 1% of 5000 mAh in 60 seconds is 50 mAh, or 3000 mA; at 11.5 V that is 34.5
            // W.
            const double watts = drop / 100.0 * *s.rawMaxMah / (elapsed / 3600.0) / 1000.0 * packVolts(s);
            // Levels are whole percents, so a step seen after a short gap can give a huge figure.
            // The same 1% in 8 seconds would be about 259 W and is dropped.
            if (watts > 0.3 && watts < 80) {
                // This comes after the live estimate above, which therefore has not seen this
                // power; smoothCollected estimates again with it.
                s.chargeWatts = watts;
                s.packWattsSigned = -watts;
            }
        }
    }

    s.powerSource = s.isOnAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power");

    // Read only now, so that a power derived from the level fall reaches the text.
    const double watts = s.chargeWatts;
    if (s.isCharging) {
        if (watts > 0.15 && BatterySnapshot::isValidMinutes(s.timeToFullMinutes)) {
            s.chargeRateText = QString::asprintf("%.1f W · %d min", watts, *s.timeToFullMinutes);
        } else if (watts > 0.15) {
            s.chargeRateText = QString::asprintf("%.1f W", watts);
        } else if (BatterySnapshot::isValidMinutes(s.timeToFullMinutes)) {
            s.chargeRateText = QString::asprintf("%d min", *s.timeToFullMinutes);
        } else {
            s.chargeRateText = QStringLiteral("Charging");
        }
        // With no usable charge power, a rise in level replaces whichever text was chosen above,
        // minutes included. A rise of 1% in 30 seconds reads +120.0%/hr.
        if (watts <= 0.15 && prevLevel && prevSampleTime) {
            const double elapsed = elapsedSeconds(now, *prevSampleTime);
            const int rise = s.levelPercent - *prevLevel;
            if (elapsed >= 4 && rise >= 1) s.chargeRateText = QString::asprintf("+%.1f%%/hr", rise / elapsed * 3600);
        }
    } else if (s.isFullyCharged) {
        s.chargeRateText = QStringLiteral("Full");
    } else if (s.isOnAC) {
        if (s.levelPercent >= 100) {
            s.chargeRateText = QStringLiteral("Full");
            // Besides the text, this changes the key apply compares, so reaching 100% on AC starts
            // a new power state.
            s.isFullyCharged = true;
        } else {
            s.chargeRateText = QStringLiteral("Plugged in");
        }
    } else if (watts > 0.15 && BatterySnapshot::isValidMinutes(s.timeRemainingMinutes)) {
        s.chargeRateText = QString::asprintf("−%.1f W · %d min", watts, *s.timeRemainingMinutes);
    } else if (watts > 0.15) {
        s.chargeRateText = QString::asprintf("−%.1f W", watts);
    } else {
        s.chargeRateText = QStringLiteral("On battery");
    }
}

// Gathers up to four independent estimates and picks a middle one, so a single odd reading cannot
// decide the result. smoothCollected calls it again once the power is smoothed.
std::optional<int> BatteryMonitor::estimateRemainingMinutes(const Snapshot& s, std::optional<int> prevLevel,
                                                            std::optional<TimePoint> prevSampleTime,
                                                            std::optional<double> smoothedDrainPctPerHour,
                                                            TimePoint now) {
    if (s.isCharging || s.isOnAC || !s.isPresent) return std::nullopt;
    std::vector<int> candidates;
    const auto consider = [&candidates](double minutes) {
        if (const auto m = roundedWithin(minutes, 1, 2879)) candidates.push_back(*m);
    };
    if (s.amperageMa && *s.amperageMa <= -41 && s.rawCurrentMah && *s.rawCurrentMah >= 1) {
        consider(double(*s.rawCurrentMah) / -double(*s.amperageMa) * 60);
    }
    const double power = std::max(s.chargeWatts, std::fabs(s.packWattsSigned));
    const double volts = packVolts(s);
    if (power > 0.35 && s.rawCurrentMah && *s.rawCurrentMah >= 1 && volts > 5) {
        // 4000 mAh at 11.5 V is 46 Wh; at 10 W that lasts 276 minutes.
        consider(*s.rawCurrentMah / 1000.0 * volts / power * 60);
    }
    if (smoothedDrainPctPerHour && *smoothedDrainPctPerHour > 0.4 && s.levelPercent >= 1) {
        consider(s.levelPercent / *smoothedDrainPctPerHour * 60);
    }
    if (prevLevel && prevSampleTime && s.levelPercent < *prevLevel) {
        const double hours = elapsedSeconds(now, *prevSampleTime) / 3600.0;
        // 0.01 hours is 36 seconds; over less, a one-percent step says little about the rate.
        if (hours >= 0.01) {
            const double rate = (*prevLevel - s.levelPercent) / hours;
            if (rate > 0.5 && rate < 120) consider(s.levelPercent / rate * 60);
        }
    }
    if (candidates.empty()) return std::nullopt;
    std::sort(candidates.begin(), candidates.end());
    // One or two candidates give the smaller. From three on it is the median, the lower one for an
    // even count: 100, 120, 150 and 300 give 120.
    if (candidates.size() <= 2) return candidates.front();
    return candidates[(candidates.size() - 1) / 2];
}

}  // namespace vantle
