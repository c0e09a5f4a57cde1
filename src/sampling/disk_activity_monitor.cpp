/*
 * Turns running per-disk byte totals into read and write rates. A pass reads the totals on the
 * queue, compares them with those kept from the previous pass and sends the rates to the main
 * thread, which publishes them and, while the UI is visible, extends the history. The first pass
 * after a start has nothing to compare with, so rates appear with the second at the earliest.
 */
#include "sampling/disk_activity_monitor.h"

#include "sampling/counter_step.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"

#include <algorithm>

namespace vantle {

namespace {
constexpr double kMB = 1024.0 * 1024.0;
}

DiskActivityMonitor& DiskActivityMonitor::shared() {
    // Kept for the life of the process.
    static DiskActivityMonitor* instance = new DiskActivityMonitor;
    return *instance;
}

DiskActivityMonitor::DiskActivityMonitor(const QString& root)
    : SamplingMonitor(QStringLiteral("kelvas.disk")), m_reader(root) {}

// Called here because the members a pass uses are destroyed as soon as this body ends.
DiskActivityMonitor::~DiskActivityMonitor() { shutDown(); }

double DiskActivityMonitor::interval() const { return CPUMonitor::diskSampleInterval(); }

void DiskActivityMonitor::starting() {
    // Dropped on the queue, before the start's pass, so a pass already under way cannot interleave.
    onQueue([this] { m_lastIOSample.reset(); });
}

void DiskActivityMonitor::sample() { sampleAt(Clock::now()); }

void DiskActivityMonitor::sampleAt(Clock::time_point now) {
    // No disk with statistics: nothing changes, not even the baseline.
    if (!m_reader.read(m_counters) || m_counters.empty()) return;
    if (m_lastIOSample) {
        const double dt = std::chrono::duration<double>(now - *m_lastIOSample).count();
        // A long gap (sleep) or a very short one only takes a new baseline.
        if (dt > 0.2 && dt < 30) {
            const DiskActivitySnapshot rates = ratesBetween(m_lastCounters, m_counters, dt);
            // The rates are captured by value, so the next pass can change the queue's state
            // before the main thread runs this.
            toMain([this, rates] { publish(rates); });
        }
    }
    // Swapped rather than copied: the older vector becomes the buffer handed to the next read.
    std::swap(m_lastCounters, m_counters);
    // The baseline moves even when the gap was rejected. After a 40 s sleep the old rates stay
    // published, and a pass 2 s later measures just those 2 s.
    m_lastIOSample = now;
}

DiskActivitySnapshot DiskActivityMonitor::ratesBetween(const std::vector<platform::BlockDeviceCounters>& before,
                                                       const std::vector<platform::BlockDeviceCounters>& now,
                                                       double seconds) {
    DiskActivitySnapshot rates;
    // Written as a negation so that NaN is turned away along with zero and negative spans.
    if (!(seconds > 0)) return rates;
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    for (const platform::BlockDeviceCounters& disk : now) {
        const auto earlier = std::find_if(before.begin(), before.end(),
                                          [&](const platform::BlockDeviceCounters& d) { return d.name == disk.name; });
        if (earlier == before.end()) continue;
        read += CounterStep::between(earlier->readBytes, disk.readBytes, seconds, kMaxDiskBytesPerSecond);
        written += CounterStep::between(earlier->writtenBytes, disk.writtenBytes, seconds, kMaxDiskBytesPerSecond);
    }
    // For example, 10,485,760 bytes over 2 s are 5,242,880 bytes per second, which is 5.0 MB.
    rates.readMBps = static_cast<double>(read) / seconds / kMB;
    rates.writeMBps = static_cast<double>(written) / seconds / kMB;
    return rates;
}

void DiskActivityMonitor::publish(const DiskActivitySnapshot& rates) {
    if (m_published.take(rates)) Q_EMIT snapshotChanged();
    if (!MonitorActivity::isUIVisible()) return;
    m_activityHistory.append(rates.readMBps + rates.writeMBps);
    m_activityHistory.publish();
    Q_EMIT activityHistoryChanged();
}

void DiskActivityMonitor::applyVisibilityToHistories() {
    if (m_activityHistory.applyVisibility()) Q_EMIT activityHistoryChanged();
}

}  // namespace vantle
