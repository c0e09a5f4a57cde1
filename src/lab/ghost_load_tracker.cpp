/*
 * Adds up CPU share times elapsed seconds per process name and publishes the largest totals as
 * rows. The timer calls `sample`, which feeds the monitor's list to `ingest`; that weighs it with
 * the time since the previous ingest, caps the totals and rebuilds the rows.
 */
#include "lab/ghost_load_tracker.h"

#include "lab/repeating_timer.h"
#include "sampling/process_monitor.h"

#include <algorithm>

namespace vantle {

GhostLoadTracker& GhostLoadTracker::shared() {
    static GhostLoadTracker* instance = new GhostLoadTracker;
    return *instance;
}

void GhostLoadTracker::start() {
    if (m_timer) return;
    sample();
    m_timer = startRepeatingTimer(this, kSampleInterval, &GhostLoadTracker::sample);
}

void GhostLoadTracker::stop() {
    delete m_timer;
    m_timer = nullptr;
}

void GhostLoadTracker::sample() { sampleFrom(ProcessMonitor::shared()); }

void GhostLoadTracker::sampleFrom(ProcessMonitor& monitor) {
    if (!monitor.areListsCurrent()) {
        // Its answer comes later, from the monitor's queue.
        if (!monitor.isRunning()) monitor.start();
        // An empty ingest still moves the last sample time on, so the time without a current list
        // is not charged to the processes of the next one.
        ingest({});
        return;
    }
    ingest(monitor.topByCPU());
}

void GhostLoadTracker::ingest(const QList<ProcessSnapshot>& processes, Clock::time_point now) {
    // The first ingest has no interval to weigh, so it only sets the starting time.
    const double dt = m_lastSample ? std::chrono::duration<double>(now - *m_lastSample).count() : 0.0;
    m_lastSample = now;
    if (dt > 0 && dt < kMaxGapSeconds) {
        for (const ProcessSnapshot& process : processes) {
            // Processes of the same name share one total. Example: 150 % over 20 s adds 3000
            // percent-seconds, which `makeRow` turns into 0.5 CPU-minutes.
            m_accum[process.name] += dt * process.cpuPercent;
            m_lastPct[process.name] = process.cpuPercent;
        }
    }
    for (double& total : m_accum) total = std::min(total, kCapPercentSeconds);
    publishRows();
}

// The last sample time stays, so the next ingest counts the interval since the sample before the
// reset.
void GhostLoadTracker::reset() {
    m_accum.clear();
    m_lastPct.clear();
    publishRows();
}

GhostLoadRow GhostLoadTracker::makeRow(const QString& name, double percentSeconds) const {
    return GhostLoadRow{name, percentSeconds / 60 / 100, m_lastPct.value(name, 0.0)};
}

void GhostLoadTracker::publishRows() {
    QList<GhostLoadRow> rows;
    rows.reserve(m_accum.size());
    for (auto it = m_accum.cbegin(); it != m_accum.cend(); ++it) rows.append(makeRow(it.key(), it.value()));
    // Equal totals in name order, so the list does not shuffle between ingests.
    std::sort(rows.begin(), rows.end(), [](const GhostLoadRow& a, const GhostLoadRow& b) {
        return a.cpuMinutes != b.cpuMinutes ? a.cpuMinutes > b.cpuMinutes : a.name < b.name;
    });
    if (rows.size() > kMaxRows) rows.resize(kMaxRows);
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

}  // namespace vantle
