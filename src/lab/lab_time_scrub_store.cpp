/*
 * Records load, temperature and power once a second and maps a fractional slider position onto the
 * recorded samples. tick() reads the monitor and tickWith() appends, publishes the list and then
 * moves the slider, so a slot on samplesChanged still sees the old index.
 */
#include "lab/lab_time_scrub_store.h"

#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"

#include <algorithm>
#include <cmath>

namespace vantle {

LabTimeScrubStore& LabTimeScrubStore::shared() {
    static LabTimeScrubStore* instance = new LabTimeScrubStore;
    return *instance;
}

void LabTimeScrubStore::setScrubIndex(double index) {
    // A NaN would pass through std::clamp in scrubbedSample() and make the cast to an index
    // undefined.
    if (!std::isfinite(index)) return;
    m_scrubIndex = index;
    Q_EMIT scrubIndexChanged();
}

bool LabTimeScrubStore::isAtLatest() const {
    if (samples().isEmpty()) return true;
    // Rounded as in scrubbedSample(): with 90 samples, 88.6 reads sample 89 and so counts as the
    // latest.
    return std::round(m_scrubIndex) >= static_cast<double>(samples().size() - 1);
}

std::optional<LabMetricSample> LabTimeScrubStore::scrubbedSample() const {
    if (samples().isEmpty()) return std::nullopt;
    const double last = static_cast<double>(samples().size() - 1);
    return samples()[static_cast<qsizetype>(std::clamp(std::round(m_scrubIndex), 0.0, last))];
}

// At least 1, so the slider has a range even with no sample or one.
double LabTimeScrubStore::scrubUpperBound() const {
    return static_cast<double>(std::max<qsizetype>(samples().size(), 2) - 1);
}

void LabTimeScrubStore::jumpToLatest() {
    setScrubIndex(samples().isEmpty() ? 0 : static_cast<double>(samples().size() - 1));
}

void LabTimeScrubStore::start() {
    if (m_timer) return;
    tick();
    m_timer = startRepeatingTimer(this, kTickInterval, &LabTimeScrubStore::tick);
}

void LabTimeScrubStore::stop() {
    delete m_timer;
    m_timer = nullptr;
}

void LabTimeScrubStore::tick() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    tickWith(cpu.totalUsage(), cpu.temperature(), cpu.packagePowerWatts());
}

void LabTimeScrubStore::tickWith(double cpu, double temp, double watts, const QDateTime& now) {
    double index = m_scrubIndex;
    // The held moment moves down the list with everything after it.
    if (m_samples.append(LabMetricSample{m_nextId++, now, cpu, temp, watts})) index = std::max(0.0, index - 1);
    m_samples.publish();
    Q_EMIT samplesChanged();
    const double count = static_cast<double>(samples().size());
    // The sample that was last before this append now sits at count - 2, so a slider there
    // follows. In a full list of 90, index 89 first drops to 88 and then returns to 89, while one
    // held at 40 moves to 39 and keeps its sample.
    const double followFrom = samples().size() == 1 ? 0.0 : count - 2;
    if (std::round(index) >= count - 1 || index >= followFrom) index = count - 1;
    if (index != m_scrubIndex) setScrubIndex(index);
}

}  // namespace vantle
