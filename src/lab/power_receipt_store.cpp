/*
 * Adds up energy and time per power source, and prints the totals as a receipt. Each tick passes
 * the monitors' current readings to tickAt, which weights them by the time since the previous
 * tick. Construction and reset both go through beginSession, which sets the displayed start and
 * the point the next tick counts from.
 */
#include "lab/power_receipt_store.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/locale_text.h"
#include "foundation/number_text.h"
#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"
#include "settings/settings_keys.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vantle {

PowerReceiptStore& PowerReceiptStore::shared() {
    static PowerReceiptStore* instance = new PowerReceiptStore;
    return *instance;
}

PowerReceiptStore::PowerReceiptStore(const QDateTime& wallNow, Clock::time_point now) {
    // The counters live in memory only, so a relaunch begins a new session:
    // an old start beside this launch's totals would misstate both.
    beginSession(wallNow, now);
}

void PowerReceiptStore::beginSession(const QDateTime& wallNow, Clock::time_point now) {
    m_sessionStart = wallNow;
    // Sets the baseline for the first tick, so time before a reset is not counted into the new
    // session.
    m_lastTick = now;
    SettingsKeys::powerReceiptSessionStart.set(wallNow);
    Q_EMIT sessionStartChanged();
}

void PowerReceiptStore::start() {
    // The baseline stays as beginSession left it: a first tick 12 s after that counts 12 s, one 40
    // s after it counts nothing.
    if (m_timer) return;
    m_timer = startRepeatingTimer(this, kTickInterval, &PowerReceiptStore::tick);
}

void PowerReceiptStore::tick() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    const BatteryMonitor& battery = BatteryMonitor::shared();
    tickAt(Clock::now(),
           Readings{cpu.packagePowerWatts(), battery.isPresent(), battery.isOnAC(), battery.isCharging()});
}

void PowerReceiptStore::tickAt(Clock::time_point now, const Readings& readings) {
    const double dt = std::chrono::duration<double>(now - m_lastTick).count();
    // Moved on before the gap test, so a skipped gap is dropped for good: after 40 s without a
    // tick, the next one 5 s later counts 5 s.
    m_lastTick = now;
    if (!(dt > 0 && dt < kMaxGapSeconds)) return;
    // A negative reading, or one that is no number, adds nothing.
    if (std::isfinite(readings.packageWatts) && readings.packageWatts >= 0) {
        // The current reading stands for the whole interval: 5 s at 12 W add 60 watt-seconds,
        // about 0.017 Wh.
        m_wattSeconds += dt * readings.packageWatts;
        Q_EMIT wattSecondsChanged();
    }
    // Without a battery neither time grows, while the energy above still does.
    if (readings.batteryPresent) {
        // Charging counts as external power even when onAC is false.
        if (readings.onAC || readings.charging) {
            m_onACSeconds += dt;
            Q_EMIT onACSecondsChanged();
        } else {
            m_onBatterySeconds += dt;
            Q_EMIT onBatterySecondsChanged();
        }
    }
    Q_EMIT ticked();
}

void PowerReceiptStore::reset(const QDateTime& wallNow, Clock::time_point now) {
    m_wattSeconds = 0;
    Q_EMIT wattSecondsChanged();
    m_onBatterySeconds = 0;
    Q_EMIT onBatterySecondsChanged();
    m_onACSeconds = 0;
    Q_EMIT onACSecondsChanged();
    // Comes last, so the totals are already zero when sessionStartChanged is emitted. The timer is
    // left alone and keeps ticking.
    beginSession(wallNow, now);
}

QString PowerReceiptStore::markdown(const QList<GhostLoadRow>& ghostRows) const {
    QStringList lines{QStringLiteral("# Vantle power receipt"),
                      QStringLiteral("Session since: ") + LocaleText::inLine(mediumDateTime(m_sessionStart, QLocale())),
                      "Estimated energy: **" + NumberText::fixed(sessionWh(), 2) + " Wh** (package power est.)",
                      "On battery: " + NumberText::fixed(m_onBatterySeconds / 60, 0) +
                          " min \u00b7 On AC: " + NumberText::fixed(m_onACSeconds / 60, 0) + " min",
                      QStringLiteral("Version: ") + BuildChannel::appVersion(),
                      QString()};
    if (!ghostRows.isEmpty()) {
        lines.append(QStringLiteral("## Quiet spenders (approx CPU-min)"));
        // Takes the first five rows in the caller's order; nothing is sorted here.
        for (qsizetype i = 0; i < std::min<qsizetype>(ghostRows.size(), 5); ++i) {
            const GhostLoadRow& row = ghostRows.at(i);
            lines.append("- " + row.name + " \u2014 " + NumberText::fixed(row.cpuMinutes, 2) + " CPU-min (now " +
                         NumberText::fixed(row.lastPercent, 0) + "%)");
        }
    }
    // The empty last entry of the starting list becomes a blank line before the heading, or a
    // final line break when there are no rows.
    return lines.join(QLatin1Char('\n'));
}

QString PowerReceiptStore::mediumDateTime(const QDateTime& time, const QLocale& locale) {
    // Qt has no medium date style: the locale's long form without the
    // weekday, its month abbreviated ("Dec 14, 2026" in American English).
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" below. The pattern needs
    // four d's in a row, so a day field of one or two stays.
    dateFormat.remove(weekday);
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), dateFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

}  // namespace vantle
