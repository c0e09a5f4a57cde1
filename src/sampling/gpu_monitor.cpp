/*
 * Reduces the statistics of all cards to one usage percentage. A pass reads and reduces them on
 * the queue, then hands a plain number to the main thread, which publishes it and adds it to the
 * history while the UI is visible. No reading depends on the one before, so a start needs no
 * baseline.
 */
#include "sampling/gpu_monitor.h"

#include "sampling/monitor_activity.h"

#include <algorithm>
#include <cmath>

namespace vantle {

GPUMonitor& GPUMonitor::shared() {
    // Kept for the life of the process.
    static GPUMonitor* instance = new GPUMonitor;
    return *instance;
}

GPUMonitor::GPUMonitor(const QString& root) : SamplingMonitor(QStringLiteral("kelvas.gpu")), m_reader(root) {}

GPUMonitor::~GPUMonitor() { shutDown(); }

double GPUMonitor::interval() const { return MonitorActivity::intervalFactor(); }

void GPUMonitor::sample() {
    // Every pass publishes, also when no card reports anything.
    const double best = utilizationOf(m_reader.read());
    toMain([this, best] { publish(best); });
}

// Takes the largest valid figure per card, then the largest of those. Cards with figures 40 and
// 55, and 30, give 55.
double GPUMonitor::utilizationOf(const std::vector<QVariantMap>& statistics) {
    static const QList<int> numberTypes = {QMetaType::Double, QMetaType::Float,    QMetaType::Int,
                                           QMetaType::UInt,   QMetaType::LongLong, QMetaType::ULongLong};
    double best = 0;
    for (const QVariantMap& card : statistics) {
        bool found = false;
        double largest = 0;
        for (auto it = card.cbegin(); it != card.cend(); ++it) {
            if (!it.key().toLower().contains(QLatin1String("utilization"))) continue;
            if (!numberTypes.contains(it.value().typeId())) continue;
            const double value = it.value().toDouble();
            // NaN fails both comparisons.
            if (!(value >= 0 && value <= 100)) continue;
            // The first valid figure is taken as it is; later ones only raise it.
            largest = found ? std::max(largest, value) : value;
            found = true;
        }
        if (found && largest >= best) best = largest;
    }
    return std::min(best, 100.0);
}

void GPUMonitor::publish(double usage) {
    if (m_published.take(GPUSnapshot{usage})) Q_EMIT snapshotChanged();
    if (!MonitorActivity::isUIVisible()) return;
    m_usageHistory.append(usage);
    m_usageHistory.publish();
    Q_EMIT usageHistoryChanged();
}

void GPUMonitor::applyVisibilityToHistories() {
    if (m_usageHistory.applyVisibility()) Q_EMIT usageHistoryChanged();
}

}  // namespace vantle
