/*
 * Keeps per-day records of the highest temperature, the highest load, the warm minutes and the
 * number of samples, and stores them after each sample so that a restart continues the day.
 * sampleAt() is the centre: it changes day when the local date differs from the current one,
 * merges the reading into the members and stores them. load() must have entered a day first, which
 * the constructor sees to. Old days are pruned on load and on each change of day.
 */
#include "lab/overnight_watch_store.h"

#include "foundation/number_text.h"
#include "lab/repeating_timer.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "settings/settings_keys.h"

#include <QDate>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// These names are part of the stored keys, so changing one leaves the values already stored under
// the old name unread.
const QString kMaxTemp = QStringLiteral("maxTemp");
const QString kMaxCPU = QStringLiteral("maxCPU");
const QString kMinsWarn = QStringLiteral("minsWarn");
const QString kSamples = QStringLiteral("samples");

// The key is the setting's prefix followed by "yyyy-MM-dd.maxTemp" and the like. pruneOldDays()
// relies on the date standing right after the prefix.
Setting<double> figure(const QString& day, const QString& field) {
    return SettingsKeys::overnightFigure(day + QLatin1Char('.') + field);
}

Setting<qint64> sampleCount(const QString& day) {
    return SettingsKeys::overnightSamples(day + QLatin1Char('.') + kSamples);
}

// Gives an invalid date for text in another form, which pruneOldDays() uses to leave foreign keys
// alone.
QDate dateOf(const QString& day) { return QDate::fromString(day, QStringLiteral("yyyy-MM-dd")); }

// A stored figure that is not a finite number of this kind reads as 0.
double storedFigure(const QString& day, const QString& field) {
    const double value = figure(day, field).value();
    return std::isfinite(value) && value >= 0 ? value : 0;
}

}  // namespace

OvernightWatchStore& OvernightWatchStore::shared() {
    static OvernightWatchStore* instance = new OvernightWatchStore;
    return *instance;
}

OvernightWatchStore::OvernightWatchStore(const QDateTime& now) { load(now); }

// Local time, so a day ends at the user's midnight and a change of time zone can change the day as
// well.
QString OvernightWatchStore::dayKeyOf(const QDateTime& time) {
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString OvernightWatchStore::key(const QString& day, const QString& field) { return figure(day, field).key(); }

void OvernightWatchStore::pruneOldDays() {
    // Counted among the stored days: a clock far ahead, or far behind, makes
    // one day of its own at most, and never makes the real ones look old.
    const QString& prefix = SettingsKeys::overnightFigure.prefix();
    auto& defaults = platform::UserDefaults::shared();
    QMap<QDate, QStringList> keysByDay;
    for (const QString& stored : defaults.keys()) {
        if (!stored.startsWith(prefix)) continue;
        // Ten characters are the length of "yyyy-MM-dd"; the dot and the field name after them are
        // cut off.
        const QDate day = dateOf(stored.mid(prefix.size(), 10));
        // Keys that name no day are not ours to judge.
        if (day.isValid()) keysByDay[day].append(stored);
    }
    // QMap runs in date order, so the loop removes the earliest days first. With two days more
    // than kRetentionDays it removes two; with fewer days the surplus is negative and the loop
    // does not run.
    qsizetype surplus = keysByDay.size() - kRetentionDays;
    for (auto day = keysByDay.cbegin(); surplus > 0; ++day, --surplus) {
        for (const QString& stored : *day) defaults.remove(stored);
    }
}

void OvernightWatchStore::load(const QDateTime& now) {
    enterDay(dayKeyOf(now));
    pruneOldDays();
}

void OvernightWatchStore::enterDay(const QString& day) {
    m_dayKey = day;
    Q_EMIT dayKeyChanged();
    const std::optional<qint64> samples = sampleCount(day).stored();
    // A day without a stored count began in this process. sampleAt() needs to know this before it
    // may fold such a day into another.
    if (!samples) m_daysStartedHere.insert(day);
    assign(storedFigure(day, kMaxTemp), storedFigure(day, kMaxCPU), storedFigure(day, kMinsWarn),
           std::max<qint64>(samples.value_or(0), 0));
}

// Expects enterDay() to have loaded the day being kept, since it merges into the members. Maxima
// of 71 and 64 give 71, while 30 and 5 minutes add up to 35. The other day's keys are then removed
// so that its samples are not counted under two days; the merged figures reach the settings when
// sampleAt() calls store().
void OvernightWatchStore::foldIn(const QString& aheadDay, double maxTemp, double maxCPU, double minutes,
                                 qint64 samples) {
    assign(std::max(m_maxTemp, maxTemp), std::max(m_maxCPU, maxCPU), m_minutesAboveWarn + minutes, m_samples + samples);
    for (const QString& field : {kMaxTemp, kMaxCPU, kMinsWarn}) figure(aheadDay, field).remove();
    sampleCount(aheadDay).remove();
    m_daysStartedHere.remove(aheadDay);
}

void OvernightWatchStore::start() {
    if (m_timer) return;
    load();
    m_timer = startRepeatingTimer(this, kSampleInterval, &OvernightWatchStore::sample);
    const CPUMonitor& cpu = CPUMonitor::shared();
    if (cpu.hasMeasuredLoad()) {
        sample();
        return;
    }
    // With no load measured yet, the first sample waits for the monitor instead of a whole timer
    // interval. The connection is cut before sampling, so later snapshots add no samples outside
    // the timer's rhythm.
    m_firstReading = connect(&cpu, &CPUMonitor::snapshotChanged, this, [this] {
        if (!CPUMonitor::shared().hasMeasuredLoad()) return;
        disconnect(m_firstReading);
        sample();
    });
}

void OvernightWatchStore::stop() {
    // Without this, a store stopped before the first measured load would still take a sample when
    // it arrived.
    disconnect(m_firstReading);
    delete m_timer;
    m_timer = nullptr;
}

void OvernightWatchStore::sample() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    if (!cpu.hasMeasuredLoad()) return;
    sampleAt(QDateTime::currentDateTime(), cpu.temperature(), cpu.totalUsage());
}

// Each sample at or above kWarnTemp adds one minute, so that figure depends on kSampleInterval
// being about a minute. A NaN temperature fails the comparison and adds none, though the sample
// itself still counts.
void OvernightWatchStore::sampleAt(const QDateTime& now, double temperature, double cpuLoad) {
    const QString today = dayKeyOf(now);
    if (today != m_dayKey) {
        // Copied before enterDay() overwrites the members with the new day's stored figures.
        const QString left = m_dayKey;
        const double maxTemp = m_maxTemp, maxCPU = m_maxCPU, minutes = m_minutesAboveWarn;
        const qint64 samples = m_samples;
        enterDay(today);
        // Moving to a later date is an ordinary midnight and leaves the old day as it is. A step
        // back, say from the 5th to the 4th, means the clock was set back; the 5th is folded in if
        // it began in this process, while one with a count stored earlier keeps its own record.
        if (dateOf(today) < dateOf(left) && m_daysStartedHere.contains(left)) {
            foldIn(left, maxTemp, maxCPU, minutes, samples);
        }
        pruneOldDays();
    }
    // std::max keeps the figure when a reading is no number.
    assign(std::max(m_maxTemp, temperature), std::max(m_maxCPU, cpuLoad),
           m_minutesAboveWarn + (temperature >= kWarnTemp ? 1 : 0), m_samples + 1);
    store();
    Q_EMIT sampled();
}

void OvernightWatchStore::assign(double maxTemp, double maxCPU, double minutes, qint64 samples) {
    // The four members are set before the first signal, so a slot on any of them reads figures
    // that belong together. The signals go out even when a value stays the same.
    m_maxTemp = maxTemp;
    m_maxCPU = maxCPU;
    m_minutesAboveWarn = minutes;
    m_samples = samples;
    Q_EMIT maxTempChanged();
    Q_EMIT maxCPUChanged();
    Q_EMIT minutesAboveWarnChanged();
    Q_EMIT samplesChanged();
}

void OvernightWatchStore::store() const {
    // The next sample writes the same four keys again, so there is no need to hurry any single
    // write.
    constexpr auto later = Setting<double>::Persist::unhurried;
    figure(m_dayKey, kMaxTemp).set(m_maxTemp, later);
    figure(m_dayKey, kMaxCPU).set(m_maxCPU, later);
    figure(m_dayKey, kMinsWarn).set(m_minutesAboveWarn, later);
    sampleCount(m_dayKey).set(m_samples, later);
}

QString OvernightWatchStore::morningReport() const {
    return QStringLiteral("Overnight watch (") + m_dayKey + QStringLiteral(")\nSamples: ") +
           QString::number(m_samples) + QStringLiteral(" (~min)\nMax temp: ") + NumberText::fixed(m_maxTemp, 1) +
           QStringLiteral("°C\nMax CPU: ") + NumberText::fixed(m_maxCPU, 0) + QStringLiteral("%\nMinutes ≥ 80°C: ") +
           NumberText::fixed(m_minutesAboveWarn, 0);
}

}  // namespace vantle
