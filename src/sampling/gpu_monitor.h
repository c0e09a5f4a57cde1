#pragma once

#include "foundation/published_snapshot.h"
#include "platform/gpu_busy_reader.h"
#include "sampling/gpu_snapshot.h"
#include "sampling/reading_history.h"
#include "sampling/sampling_monitor.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace vantle {

// How busy the graphics processor is, 0 to 100 %, with a history: the highest
// utilisation figure any card reports, sampled every
// `MonitorActivity::intervalFactor()` seconds.
class GPUMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(GPUSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<double> usageHistory READ usageHistory NOTIFY usageHistoryChanged)

public:
    static GPUMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit GPUMonitor(const QString& root = QStringLiteral("/"));
    ~GPUMonitor() override;

    void applyVisibilityToHistories();
    // One sampling pass; on the queue only.
    void sample();

    // The largest figure over all cards' statistics whose key holds
    // "utilization" (any letter case) and whose value is a number from 0 to
    // 100; 0 when there is none.
    static double utilizationOf(const std::vector<QVariantMap>& statistics);

    const GPUSnapshot& snapshot() const { return m_published.get(); }
    double usage() const { return m_published.get().usage; }
    const QList<double>& usageHistory() const { return m_usageHistory.list(); }

Q_SIGNALS:
    // Told when a pass's readings differ from those published.
    void snapshotChanged();
    void usageHistoryChanged();

protected:
    double interval() const override;
    void pass() override { sample(); }

private:
    void publish(double usage);

    // Published readings: main thread only.
    PublishedSnapshot<GPUSnapshot> m_published;
    ReadingHistory<double> m_usageHistory = ReadingHistory<double>::whileVisible(90);

    platform::GpuBusyReader m_reader;  // queue only
};

}  // namespace vantle
