#pragma once

#include "lab/ghost_load_row.h"
#include "platform/wake_sharing.h"
#include "sampling/process_snapshot.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantle {

class ProcessMonitor;

// The ghost-load radar: integrates the CPU share of the process monitor's
// busiest processes over time, per name, and publishes the five largest
// totals in CPU-minutes. Started by the Lab tab; nothing is kept across
// launches. Main thread.
class GhostLoadTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<GhostLoadRow> rows READ rows NOTIFY rowsChanged)
public:
    static constexpr std::chrono::milliseconds kSampleInterval{20000};
    static constexpr int kMaxRows = 5;
    // 60 CPU-minutes: 100 % for an hour.
    static constexpr double kCapPercentSeconds = 360000;
    // A longer gap (a stall) adds nothing; a sleep the monotonic clock does not count.
    static constexpr double kMaxGapSeconds = 120;

    static GhostLoadTracker& shared();
    GhostLoadTracker() = default;

    const QList<GhostLoadRow>& rows() const { return m_rows; }

    // Samples at once, then every 20 s; a second start does nothing.
    void start();
    void stop();
    bool isStarted() const { return m_timer != nullptr; }
    // Integrates the process monitor's list when it is current; an old list
    // (the monitor stopped) adds nothing and starts the monitor again.
    void sample();
    void sampleFrom(ProcessMonitor& monitor);
    // The monotonic clock, finer than a millisecond: a list that comes right
    // after another weighs its own short interval, and a step of the wall
    // clock adds nothing (nor does a sleep, which the clock does not count).
    using Clock = std::chrono::steady_clock;
    void ingest(const QList<ProcessSnapshot>& processes, Clock::time_point now = Clock::now());
    void reset();

    GhostLoadRow makeRow(const QString& name, double percentSeconds) const;

Q_SIGNALS:
    void rowsChanged();

private:
    void publishRows();

    QList<GhostLoadRow> m_rows;
    QHash<QString, double> m_accum;    // percent-seconds per name
    QHash<QString, double> m_lastPct;  // percent at the last counted sample
    std::optional<Clock::time_point> m_lastSample;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
