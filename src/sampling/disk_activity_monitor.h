#pragma once

#include "foundation/published_snapshot.h"
#include "platform/block_device_stats_reader.h"
#include "sampling/disk_activity_snapshot.h"
#include "sampling/reading_history.h"
#include "sampling/sampling_monitor.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantle {

// Read and write throughput of the whole disks, in MB (2^20 bytes) per second,
// with a history of their sum, sampled every `CPUMonitor::diskSampleInterval()`
// seconds; every start takes a fresh baseline.
class DiskActivityMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(DiskActivitySnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<double> activityHistory READ activityHistory NOTIFY activityHistoryChanged)

public:
    using Clock = std::chrono::steady_clock;

    static DiskActivityMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit DiskActivityMonitor(const QString& root = QStringLiteral("/"));
    ~DiskActivityMonitor() override;

    void applyVisibilityToHistories();
    // One sampling pass; on the queue only.
    void sample();
    void sampleAt(Clock::time_point now);

    // Twice what a PCIe 6.0 x16 link carries (128 GB/s), the widest a disk
    // sits on: a disk's counter that moved faster was rewritten.
    static constexpr double kMaxDiskBytesPerSecond = 256e9;

    // Bytes per second in MB from the disks' counters `seconds` apart, each
    // disk against its own earlier reading: a disk that is new, or whose
    // counter went back or moved faster than any disk, adds nothing.
    static DiskActivitySnapshot ratesBetween(const std::vector<platform::BlockDeviceCounters>& before,
                                             const std::vector<platform::BlockDeviceCounters>& now, double seconds);

    const DiskActivitySnapshot& snapshot() const { return m_published.get(); }
    double readMBps() const { return m_published.get().readMBps; }
    double writeMBps() const { return m_published.get().writeMBps; }
    const QList<double>& activityHistory() const { return m_activityHistory.list(); }

Q_SIGNALS:
    // Told when a pass's rates differ from those published.
    void snapshotChanged();
    void activityHistoryChanged();

protected:
    double interval() const override;
    void pass() override { sample(); }
    void starting() override;

private:
    void publish(const DiskActivitySnapshot& rates);

    // Published readings: main thread only.
    PublishedSnapshot<DiskActivitySnapshot> m_published;
    ReadingHistory<double> m_activityHistory = ReadingHistory<double>::whileVisible(90);

    // Queue state: the previous reading, per disk.
    platform::BlockDeviceStatsReader m_reader;
    std::vector<platform::BlockDeviceCounters> m_lastCounters;
    std::vector<platform::BlockDeviceCounters> m_counters;
    std::optional<Clock::time_point> m_lastIOSample;
};

}  // namespace vantle
