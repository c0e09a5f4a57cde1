/*
 * Integrates package power over time into watt-hours and adds up hot minutes, one pair of totals
 * per local calendar day. The timer calls tick(), which gathers the live readings and passes them
 * to tickAt(); that settles the day first and then adds the interval since the last tick. Both
 * totals go to the settings along with the day they belong to, so the constructor can load them
 * and run the same day check before counting goes on.
 */
#include "lab/soc_budget_store.h"

#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"
#include "sampling/thermal_weather.h"
#include "settings/settings_keys.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// Text in another form gives an invalid date, which the rollover treats as a day that has ended.
QDate dayOf(const QString& text) { return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); }

// A stored counter that is not a finite number of this kind reads as 0.
double storedCounter(const Setting<double>& counter) {
    const double value = counter.value();
    return std::isfinite(value) && value >= 0 ? value : 0;
}

}  // namespace

SOCBudgetStore& SOCBudgetStore::shared() {
    static SOCBudgetStore* instance = new SOCBudgetStore;
    return *instance;
}

SOCBudgetStore::SOCBudgetStore(const QDateTime& wallNow, Clock::time_point now) : m_lastTick(now) {
    const double goal = SettingsKeys::socBudgetWh.value();
    m_goalWh = goal > 0 && std::isfinite(goal) ? goal : kDefaultGoalWh;
    m_usedWh = storedCounter(SettingsKeys::socBudgetUsedWh);
    m_heatMinutes = storedCounter(SettingsKeys::socBudgetHeatMin);
    rolloverIfNeeded(wallNow);
}

QString SOCBudgetStore::dayText(const QDateTime& time) {
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

double SOCBudgetStore::fractionUsed() const {
    // Negated so that a goal that is not a number also gives 0, not just zero or less.
    if (!(m_goalWh > 0)) return 0;
    return std::min(m_usedWh / m_goalWh, kMaxFraction);
}

void SOCBudgetStore::setGoal(double wh) {
    // A goal that is not a number is no goal: the default.
    m_goalWh = std::isnan(wh) ? kDefaultGoalWh : std::clamp(wh, kMinGoalWh, kMaxGoalWh);
    SettingsKeys::socBudgetWh.set(m_goalWh);
    Q_EMIT goalWhChanged();
}

void SOCBudgetStore::start() {
    if (m_timer) return;
    m_timer = startRepeatingTimer(this, kTickInterval, &SOCBudgetStore::tick);
}

void SOCBudgetStore::tick() {
    // Hot means humid or anything after it in the enum, so the order of the enumerators matters
    // here.
    tickAt(Clock::now(), QDateTime::currentDateTime(), CPUMonitor::shared().packagePowerWatts(),
           ThermalWeather::current() >= ThermalWeatherKind::humid);
}

void SOCBudgetStore::rolloverIfNeeded(const QDateTime& now) {
    const QString today = dayText(now);
    const QString stored = SettingsKeys::socBudgetDay.value();
    if (stored == today) return;
    // Taken before setCounters() overwrites the members, since two branches below keep these
    // values.
    const Counters current{m_usedWh, m_heatMinutes};
    if (m_dayLeft && m_dayLeft->day == today) {
        // Back to the day this run left: its counters again, and the other
        // day's kept should the clock return there.
        const std::optional<Counters> own = m_dayLeft->own;
        // The left day's counters were copied out first because this assignment replaces them. Say
        // the 3rd had 5 Wh, the clock jumped to the 4th and 0.2 Wh was used there: on return to
        // the 3rd, 0.2 is kept for the 4th and 5 is restored.
        m_dayLeft = DayLeft{stored, own ? std::optional(current) : std::nullopt};
        if (own) setCounters(*own);
    } else if (const QDate storedDate = dayOf(stored); !storedDate.isValid() || dayOf(today) > storedDate) {
        m_dayLeft = DayLeft{stored, current};
        setCounters({});
    } else {
        // No counters are kept, as they go on under the earlier date. When the clock returns, the
        // empty value tells the first branch to leave them running.
        m_dayLeft = DayLeft{stored, std::nullopt};
    }
    SettingsKeys::socBudgetDay.set(today);
    SettingsKeys::socBudgetUsedWh.set(m_usedWh);
    SettingsKeys::socBudgetHeatMin.set(m_heatMinutes);
}

void SOCBudgetStore::setCounters(const Counters& counters) {
    setUsed(counters.usedWh);
    setHeat(counters.heatMinutes);
}

void SOCBudgetStore::tickAt(Clock::time_point now, const QDateTime& wallNow, double packageWatts, bool hot) {
    // Goes before the addition, so an interval that spans midnight counts wholly for the new day.
    rolloverIfNeeded(wallNow);
    const double dt = std::chrono::duration<double>(now - m_lastTick).count();
    // Moves on even when the gap is rejected below. After a 90 s stall that gap is dropped once,
    // and the next 10 s tick counts as usual.
    m_lastTick = now;
    if (!(dt > 0 && dt < kMaxGapSeconds)) return;
    // A negative reading, or one that is no number, adds nothing.
    if (std::isfinite(packageWatts) && packageWatts >= 0) setUsed(m_usedWh + dt * packageWatts / 3600);
    // Seconds to minutes: a hot 10 s tick adds about 0.17. The same tick at 36 W adds 10 * 36 /
    // 3600 = 0.1 Wh.
    if (hot) setHeat(m_heatMinutes + dt / 60);
    // Written every tick; the file catches up within a minute, and at quit.
    SettingsKeys::socBudgetUsedWh.set(m_usedWh, Setting<double>::Persist::unhurried);
    SettingsKeys::socBudgetHeatMin.set(m_heatMinutes, Setting<double>::Persist::unhurried);
    Q_EMIT ticked();
}

void SOCBudgetStore::setUsed(double wh) {
    m_usedWh = wh;
    Q_EMIT usedWhChanged();
}

void SOCBudgetStore::setHeat(double minutes) {
    m_heatMinutes = minutes;
    Q_EMIT heatMinutesChanged();
}

}  // namespace vantle
