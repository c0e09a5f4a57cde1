// What the battery monitor derives from a collected snapshot: the smoothed
// pack power and drain rate (work queue), the published readings and
// histories (main thread), and the texts of the readings.
#include "battery/battery_monitor.h"

#include "battery/low_battery_automation.h"
#include "sampling/monitor_activity.h"
#include "settings/settings_keys.h"

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

double secondsBetween(BatteryMonitor::TimePoint later, BatteryMonitor::TimePoint earlier) {
    return std::chrono::duration<double>(later - earlier).count();
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The level is not part of the key, so a falling percentage alone does not restart the power
// state's age.
QString powerStateKey(const BatterySnapshot& s) {
    return boolText(s.isCharging) + '-' + boolText(s.isOnAC) + '-' + boolText(s.isFullyCharged);
}

// The format must hold exactly two int conversions, hours first: 135 gives 2 and 15.
QString hoursAndMinutes(const char* format, int minutes) {
    return QString::asprintf(format, minutes / 60, minutes % 60);
}

}  // namespace

void BatteryMonitor::collectSnapshot() {
    std::optional<double> drain;
    {
        // The lock covers only the copy, so the diagnostics need not wait while the sources are
        // read.
        QMutexLocker lock(&m_drainMutex);
        if (m_hasSmoothedDrain) drain = m_smoothedDrainPctPerHour;
    }
    // One time serves the whole pass: the elapsed times and the sample time stored for the next
    // pass then agree.
    const TimePoint now = Clock::now();
    const Snapshot collected = readSnapshot(m_prevLevel, m_prevSampleTime, drain, now);
    const Snapshot applied = smoothCollected(collected, now);
    toMain([this, applied] { apply(applied); });
}

// Works in three steps: blend the pack power, update the drain rate, then remember this level and
// time for the next pass. The estimate in the middle still needs the previous pass's level, so
// that is replaced last.
BatteryMonitor::Snapshot BatteryMonitor::smoothCollected(const Snapshot& collected, TimePoint now) {
    Snapshot applied = collected;
    std::optional<double> drainBefore;
    {
        // Copied before this pass changes the rate, and released before the lock is taken again
        // below, since a QMutex is not recursive by default.
        QMutexLocker lock(&m_drainMutex);
        if (m_hasSmoothedDrain) drainBefore = m_smoothedDrainPctPerHour;
    }

    // Pack power: the signed reading, else the charge power signed by the charge state.
    const double signedChargeWatts = collected.isCharging ? collected.chargeWatts : -collected.chargeWatts;
    double watts = std::fabs(collected.packWattsSigned) > 0.05 ? collected.packWattsSigned : signedChargeWatts;
    // A reading near zero or not finite leaves both the running average and the collected power
    // values as they were.
    if (std::isfinite(watts) && std::fabs(watts) > 0.05) {
        // The first usable reading is taken whole. After it, 20 W against an average of 10 W gives
        // 9 + 5.5 = 14.5 W.
        if (m_hasSmoothedPackWatts) watts = 0.45 * watts + 0.55 * m_smoothedPackWatts;
        m_hasSmoothedPackWatts = true;
        m_smoothedPackWatts = watts;
        applied.chargeWatts = std::fabs(watts);
        applied.packWattsSigned = watts;
        if (!collected.isCharging && !collected.isOnAC) {
            // The collected estimate was made with the unsmoothed power, so it is made again to
            // match the values being published.
            applied.liveEstimateMinutes = estimateRemainingMinutes(applied, m_prevLevel, m_prevSampleTime, drainBefore,
                                                                   now);
        }
    }

    // Without a battery the drain rate, the level samples and the previous level stay untouched.
    if (!collected.isPresent) return applied;

    const int level = applied.levelPercent;
    {
        QMutexLocker lock(&m_drainMutex);
        // External power ends the discharge, so its rate and samples are dropped; the next
        // discharge starts with a fresh average.
        if (collected.isCharging || collected.isOnAC) {
            m_hasSmoothedDrain = false;
            m_smoothedDrainPctPerHour = 0;
            m_recentLevelSamples.clear();
        } else {
            // Called with m_drainMutex held. The first rate is taken whole, whatever its weight.
            const auto blend = [this](double rate, double weight) {
                m_smoothedDrainPctPerHour = m_hasSmoothedDrain
                                                ? weight * rate + (1 - weight) * m_smoothedDrainPctPerHour
                                                : rate;
                m_hasSmoothedDrain = true;
            };
            m_recentLevelSamples.append(level, now);
            m_recentLevelSamples.dropOlderThan(now - kLevelWindow);
            // The current sample is already in, so two are needed for the oldest to be an earlier
            // one.
            if (m_recentLevelSamples.count() >= 2) {
                const auto [oldestLevel, oldestTime] = *m_recentLevelSamples.oldest();
                const double hours = secondsBetween(now, oldestTime) / 3600.0;
                const int drop = oldestLevel - level;
                // 0.04 hours is 144 seconds. A fall from 52 to 50 over 0.1 hours is 20% per hour;
                // blended into an average of 10 at weight 0.4 it gives 14.
                if (hours >= 0.04 && drop >= 1) {
                    const double rate = drop / hours;
                    if (rate > 0.2 && rate < 80) blend(rate, 0.4);
                }
            }
            // The step since the previous pass is blended after the window's rate, with a lower
            // weight because it rests on a shorter span. Both can count in one pass.
            if (m_prevLevel && m_prevSampleTime) {
                const double hours = secondsBetween(now, *m_prevSampleTime) / 3600.0;
                const int drop = *m_prevLevel - level;
                if (hours >= 0.008 && drop >= 1) {
                    const double rate = drop / hours;
                    if (rate > 0.5 && rate < 100) blend(rate, 0.25);
                }
            }
        }
    }
    // Also stored on external power, so the first pass on battery has a level to compare with.
    m_prevLevel = level;
    m_prevSampleTime = now;
    return applied;
}

void BatteryMonitor::apply(const Snapshot& snapshot) { apply(snapshot, Clock::now()); }

// The snapshot is published before the automation and the re-timing, because the poll interval is
// worked out from the published readings.
void BatteryMonitor::apply(const Snapshot& snapshot, TimePoint now) {
    const QString key = powerStateKey(snapshot);
    // The stored key starts empty and a built key never is, so the first application always starts
    // a power state.
    if (key != m_lastModeKey) {
        m_powerStateSince = now;
        Q_EMIT powerStateSinceChanged();
        m_lastModeKey = key;
    }
    if (snapshot.isPresent) recordLevelHistory(snapshot, now);
    publish(snapshot);
    recordPowerHistory(snapshot, now);
    LowBatteryAutomation::shared().evaluate(*this);
    retime();
    Q_EMIT passed();
}

void BatteryMonitor::recordLevelHistory(const Snapshot& snapshot, TimePoint now) {
    const double level = snapshot.levelPercent;
    const bool sectionExpanded = SettingsKeys::batterySectionExpanded.stored().value_or(false);
    // With the UI hidden and the section collapsed no sample is recorded, and the time of the last
    // one stays as it is.
    if (!MonitorActivity::isUIVisible() && !sectionExpanded) {
        m_history12h.publishOnly(level);
        Q_EMIT history12hChanged();
        return;
    }
    // A new point starts 300 seconds after the last appended one; in between, the newest is
    // overwritten. Passes at 0, 120 and 310 seconds append, replace and append. Replacing must not
    // move m_lastHistorySample, or frequent passes would put off the next point forever.
    if (m_history12h.count() == 0 || !m_lastHistorySample || secondsBetween(now, *m_lastHistorySample) >= 300) {
        m_history12h.append(level, now);
        m_lastHistorySample = now;
    } else {
        m_history12h.replaceNewest(level, now);
    }
    m_history12h.dropOlderThan(now - std::chrono::hours(12));
    m_history12h.publish();
    Q_EMIT history12hChanged();
}

void BatteryMonitor::recordPowerHistory(const Snapshot& snapshot, TimePoint now) {
    if (!snapshot.isPresent) {
        m_powerHistory1h.clear();
    } else {
        // Near-zero power does not open the history, but once it has points, idle passes are
        // recorded too. Charge and discharge are both stored as positive watts.
        if (std::fabs(snapshot.packWattsSigned) > 0.05 || m_powerHistory1h.count() > 0) {
            m_powerHistory1h.append(std::fabs(snapshot.packWattsSigned), now);
        }
        m_powerHistory1h.dropOlderThan(now - std::chrono::hours(1));
        if (m_powerHistory1h.count() > 120) m_powerHistory1h.thin(m_powerHistory1h.count() / 90);
    }
    m_powerHistory1h.publish();
    Q_EMIT powerHistory1hChanged();
}

void BatteryMonitor::publish(const Snapshot& s) {
    Snapshot next = s;
    // The dash marks a missing source; summaryLine tests for this same text.
    if (next.remainingSource.isEmpty()) next.remainingSource = QStringLiteral("—");
    next.levelKnown = s.isPresent && s.levelKnown;
    // The signal goes out only when take reports a change; histories and passed are signalled
    // regardless.
    if (m_published.take(std::move(next))) Q_EMIT snapshotChanged();
}

// Gives a text only on battery with valid minutes: 45 reads "45 min" and 135 reads "2h 15m".
std::optional<QString> BatteryMonitor::timeRemainingShortText() const {
    const Snapshot& s = snapshot();
    if (!s.isPresent || s.isOnAC || s.isCharging || !BatterySnapshot::isValidMinutes(s.timeRemainingMinutes))
        return std::nullopt;
    const int minutes = *s.timeRemainingMinutes;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    return hoursAndMinutes("%dh %dm", minutes);
}

QString BatteryMonitor::timeEstimateText() const {
    const Snapshot& s = snapshot();
    if (!s.isPresent) return QStringLiteral("N/A");
    if (s.isCharging) {
        if (!BatterySnapshot::isValidMinutes(s.timeToFullMinutes)) return QStringLiteral("Calculating...");
        const int minutes = *s.timeToFullMinutes;
        if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
        return hoursAndMinutes("%d hr, %d min", minutes);
    }
    // No short text here means external power or no valid minutes yet, which the last line tells
    // apart.
    if (const auto shortText = timeRemainingShortText()) return *shortText;
    return s.isOnAC ? QStringLiteral("On AC power") : QStringLiteral("Calculating...");
}

QDateTime BatteryMonitor::powerStateSince() const {
    // A steady clock has no calendar date, so the age is measured on it and taken off the current
    // UTC time.
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_powerStateSince);
    return QDateTime::currentDateTimeUtc().addMSecs(-age.count());
}

QString BatteryMonitor::powerStateDurationText(TimePoint now) const {
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_powerStateSince).count();
    // A time before the state's start counts as 0 minutes, and the cap keeps the conversion to int
    // in range.
    const int minutes = seconds > 0 ? int(std::min<qint64>(seconds / 60, 1'000'000'000)) : 0;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    return hoursAndMinutes("%d hr, %d min", minutes);
}

// The order decides when several flags hold: a full battery on external power reads as fully
// charged, not just connected.
QString BatteryMonitor::statusText() const {
    const Snapshot& s = snapshot();
    if (!s.isPresent) return QStringLiteral("No battery");
    if (s.isCharging) return QStringLiteral("Charging");
    if (s.isFullyCharged) return QStringLiteral("Fully Charged");
    if (s.isOnAC) return QStringLiteral("Charger connected");
    return QStringLiteral("Discharging");
}

QString BatteryMonitor::levelText() const {
    const Snapshot& s = snapshot();
    if (!s.isPresent) return QStringLiteral("—");
    return QString::number(s.levelPercent) + '%';
}

std::optional<QString> BatteryMonitor::gaugeText() const {
    const Snapshot& s = snapshot();
    // Shown only when the gauge's own percentage differs from the displayed level.
    if (!s.isPresent || !s.chemicalSoC || *s.chemicalSoC == s.levelPercent) return std::nullopt;
    return QStringLiteral("gauge ") + QString::number(*s.chemicalSoC) + '%';
}

QString BatteryMonitor::summaryLine() const {
    const Snapshot& s = snapshot();
    if (!s.isPresent) return QStringLiteral("no battery");
    QStringList parts{QStringLiteral("menu ") + QString::number(s.levelPercent) + '%'};
    // On battery without valid minutes none of these branches applies, and the line goes from the
    // level straight to the source.
    if (const auto shortText = timeRemainingShortText()) {
        parts.append(*shortText + QStringLiteral(" left"));
    } else if (s.isCharging && BatterySnapshot::isValidMinutes(s.timeToFullMinutes)) {
        const int minutes = *s.timeToFullMinutes;
        parts.append(minutes < 60 ? QString::number(minutes) + QStringLiteral(" min to full")
                                  : hoursAndMinutes("%dh %dm to full", minutes));
    } else if (s.isOnAC) {
        parts.append(s.isFullyCharged ? QStringLiteral("full") : QStringLiteral("on AC"));
    }
    // The published source is never empty, as publish puts the dash there, so the dash is what
    // calls for the default label.
    const QString source = s.remainingSource == QStringLiteral("—")
                               ? battery_source::powerSourceAPI + '/' + battery_source::pmset
                               : s.remainingSource;
    parts.append(QStringLiteral("source ") + source);
    return parts.join(QStringLiteral(" · "));
}

}  // namespace vantle
