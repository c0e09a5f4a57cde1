#pragma once

#include "platform/gpu_busy_reader.h"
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
    Q_PROPERTY(double usage READ usage NOTIFY usageChanged)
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

    double usage() const { return m_usage; }
    const QList<double>& usageHistory() const { return m_usageHistory.list(); }

Q_SIGNALS:
    void usageChanged();
    void usageHistoryChanged();

protected:
    double interval() const override;
    void pass() override { sample(); }

private:
    void publish(double usage);

    // Published readings: main thread only.
    double m_usage = 0;
    ReadingHistory<double> m_usageHistory = ReadingHistory<double>::whileVisible(90);

    platform::GpuBusyReader m_reader;  // queue only
};

}  // namespace vantle
