#pragma once

#include "lab/lab_metric_sample.h"
#include "platform/wake_sharing.h"
#include "sampling/reading_history.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantle {

// The last 90 seconds of load, temperature and package power, one sample a
// second, for a slider that reads a past moment. A slider at the live end
// follows it; one held back stays on its moment while old samples drop out.
// Started by the Lab tab. Main thread.
class LabTimeScrubStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LabMetricSample> samples READ samples NOTIFY samplesChanged)
    Q_PROPERTY(double scrubIndex READ scrubIndex WRITE setScrubIndex NOTIFY scrubIndexChanged)
public:
    static constexpr int kCapacity = 90;
    static constexpr std::chrono::milliseconds kTickInterval{1000};

    static LabTimeScrubStore& shared();
    LabTimeScrubStore() = default;

    const QList<LabMetricSample>& samples() const { return m_samples.list(); }
    double scrubIndex() const { return m_scrubIndex; }
    // The slider's writes; a value that is no finite number is ignored.
    void setScrubIndex(double index);

    bool isAtLatest() const;
    std::optional<LabMetricSample> scrubbedSample() const;
    double scrubUpperBound() const;
    void jumpToLatest();

    // Samples at once and then every second; a second start does nothing.
    void start();
    void stop();
    bool isStarted() const { return m_timer != nullptr; }
    void tick();
    void tickWith(double cpu, double temp, double watts, const QDateTime& now = QDateTime::currentDateTime());

Q_SIGNALS:
    void samplesChanged();
    void scrubIndexChanged();

private:
    ReadingHistory<LabMetricSample> m_samples{kCapacity};
    double m_scrubIndex = 0;
    qint64 m_nextId = 0;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
