#pragma once

#include "platform/block_device_stats_reader.h"
#include "platform/serial_queue.h"
#include "sampling/ring_buffer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantle {

// Read and write throughput of the whole disks, in MB (2^20 bytes) per second,
// with a history of their sum. A main-loop timer hands each pass to the
// monitor's queue; readings are published on the main thread.
class DiskActivityMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(double readMBps READ readMBps NOTIFY readMBpsChanged)
    Q_PROPERTY(double writeMBps READ writeMBps NOTIFY writeMBpsChanged)
    Q_PROPERTY(QList<double> activityHistory READ activityHistory NOTIFY activityHistoryChanged)

public:
    using Clock = std::chrono::steady_clock;

    static DiskActivityMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit DiskActivityMonitor(const QString& root = QStringLiteral("/"));
    ~DiskActivityMonitor() override;

    virtual void applyVisibilityToHistories();
    virtual void start();
    virtual void stop();
    // One sampling pass; on the queue only.
    virtual void sample();
    void sampleAt(Clock::time_point now);
    bool isRunning() const { return m_timer != nullptr; }
    double timerInterval() const { return m_timer ? m_timer->interval() / 1000.0 : 0; }
    platform::SerialQueue& queue() { return *m_queue; }

    // Bytes per second in MB from the disks' counters `seconds` apart, each
    // disk against its own earlier reading: a disk that is new, or whose
    // counter went back, adds nothing.
    struct Rates {
        double readMBps = 0;
        double writeMBps = 0;
    };
    static Rates ratesBetween(const std::vector<platform::BlockDeviceCounters>& before,
                              const std::vector<platform::BlockDeviceCounters>& now, double seconds);

    double readMBps() const { return m_readMBps; }
    double writeMBps() const { return m_writeMBps; }
    const QList<double>& activityHistory() const { return m_activityHistory; }

Q_SIGNALS:
    void readMBpsChanged();
    void writeMBpsChanged();
    void activityHistoryChanged();

private:
    // The first pass after a start: a fresh baseline, then the pass.
    void restartAndSample();
    void publish(const Rates& rates);

    // Published readings: main thread only.
    double m_readMBps = 0;
    double m_writeMBps = 0;
    QList<double> m_activityHistory;
    RingBuffer<double> m_activityRing;
    std::unique_ptr<QTimer> m_timer;

    // Queue state: the previous reading, per disk.
    platform::BlockDeviceStatsReader m_reader;
    std::vector<platform::BlockDeviceCounters> m_lastCounters;
    std::vector<platform::BlockDeviceCounters> m_counters;
    std::optional<Clock::time_point> m_lastIOSample;

    std::unique_ptr<platform::SerialQueue> m_queue;
};

}  // namespace vantle
