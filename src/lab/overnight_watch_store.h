#pragma once

#include "platform/wake_sharing.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

namespace vantle {

// The day's maximum temperature and load and its minutes at or above 80 °C,
// sampled once a minute and stored per calendar day, so a relaunch on the
// same day, or a clock that comes back to it, continues them. Only the
// newest stored days are kept, counted among the days stored, never back
// from the clock's now. Main thread.
class OvernightWatchStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(double maxTemp READ maxTemp NOTIFY maxTempChanged)
    Q_PROPERTY(double maxCPU READ maxCPU NOTIFY maxCPUChanged)
    Q_PROPERTY(double minutesAboveWarn READ minutesAboveWarn NOTIFY minutesAboveWarnChanged)
    Q_PROPERTY(qint64 samples READ samples NOTIFY samplesChanged)
    Q_PROPERTY(QString dayKey READ dayKey NOTIFY dayKeyChanged)
public:
    static constexpr double kWarnTemp = 80;
    static constexpr std::chrono::milliseconds kSampleInterval{60000};
    // The number of stored days kept.
    static constexpr int kRetentionDays = 30;

    static OvernightWatchStore& shared();
    // Loads the figures of the day of `now` (local calendar).
    explicit OvernightWatchStore(const QDateTime& now = QDateTime::currentDateTime());

    double maxTemp() const { return m_maxTemp; }
    double maxCPU() const { return m_maxCPU; }
    double minutesAboveWarn() const { return m_minutesAboveWarn; }
    qint64 samples() const { return m_samples; }
    const QString& dayKey() const { return m_dayKey; }

    // Loads today's figures, samples at once (at the CPU monitor's first
    // reading when it has none yet) and then every minute; a second start does
    // nothing.
    void start();
    void stop();
    bool isStarted() const { return m_timer != nullptr; }
    void load(const QDateTime& now = QDateTime::currentDateTime());
    // Nothing before the CPU monitor's first reading: its zeros are no figures.
    void sample();
    void sampleAt(const QDateTime& now, double temperature, double cpuLoad);
    QString morningReport() const;

    // "yyyy-MM-dd" of the local calendar day of `time`.
    static QString dayKeyOf(const QDateTime& time);
    // The key of one field word of a day.
    static QString key(const QString& day, const QString& field);
    // Removes the stored days but the kRetentionDays newest.
    static void pruneOldDays();

Q_SIGNALS:
    void maxTempChanged();
    void maxCPUChanged();
    void minutesAboveWarnChanged();
    void samplesChanged();
    void dayKeyChanged();
    // Once after every sample.
    void sampled();

private:
    // Makes `day` the current day with its stored figures (zeros for a new day).
    void enterDay(const QString& day);
    // The clock went back from a day this run started: what was counted there
    // was counted ahead of the clock, so it joins the day the clock came back to.
    void foldIn(const QString& aheadDay, double maxTemp, double maxCPU, double minutes, qint64 samples);
    void assign(double maxTemp, double maxCPU, double minutes, qint64 samples);
    void store() const;

    double m_maxTemp = 0;
    double m_maxCPU = 0;
    double m_minutesAboveWarn = 0;
    qint64 m_samples = 0;
    QString m_dayKey;
    // The days that had nothing stored when this run came to them.
    QSet<QString> m_daysStartedHere;
    platform::SharedWakeTimer* m_timer = nullptr;
    // Takes the first sample at the CPU monitor's first reading.
    QMetaObject::Connection m_firstReading;
};

}  // namespace vantle
