#pragma once

#include "platform/gpu_busy_reader.h"
#include "platform/serial_queue.h"
#include "sampling/ring_buffer.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace vantle {

// How busy the graphics processor is, 0 to 100 %, with a history: the highest
// utilisation figure any card reports. A main-loop timer hands each pass to
// the monitor's queue; readings are published on the main thread.
class GPUMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(double usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(QList<double> usageHistory READ usageHistory NOTIFY usageHistoryChanged)

public:
    static GPUMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit GPUMonitor(const QString& root = QStringLiteral("/"));
    ~GPUMonitor() override;

    virtual void applyVisibilityToHistories();
    virtual void start();
    virtual void stop();
    // One sampling pass; on the queue only.
    virtual void sample();
    bool isRunning() const { return m_timer != nullptr; }
    double timerInterval() const { return m_timer ? m_timer->interval() / 1000.0 : 0; }
    platform::SerialQueue& queue() { return *m_queue; }

    // The largest figure over all cards' statistics whose key holds
    // "utilization" (any letter case) and whose value is a number from 0 to
    // 100; 0 when there is none.
    static double utilizationOf(const std::vector<QVariantMap>& statistics);

    double usage() const { return m_usage; }
    const QList<double>& usageHistory() const { return m_usageHistory; }

Q_SIGNALS:
    void usageChanged();
    void usageHistoryChanged();

private:
    void publish(double usage);

    // Published readings: main thread only.
    double m_usage = 0;
    QList<double> m_usageHistory;
    RingBuffer<double> m_usageRing;
    std::unique_ptr<QTimer> m_timer;

    platform::GpuBusyReader m_reader;  // queue only
    std::unique_ptr<platform::SerialQueue> m_queue;
};

}  // namespace vantle
