/*
 * Publishes the busiest core's index at once and keeps the spinning flag up for another 350 ms, so
 * the result is already readable while the spin still shows.
 */
#include "lab/core_roulette_store.h"

#include "sampling/cpu_monitor.h"

#include <QTimer>

namespace vantle {

CoreRouletteStore& CoreRouletteStore::shared() {
    static CoreRouletteStore* instance = new CoreRouletteStore;
    return *instance;
}

void CoreRouletteStore::spin() { spin(CPUMonitor::shared().cores()); }

void CoreRouletteStore::spin(const QList<CoreInfo>& cores) {
    if (cores.isEmpty()) return;
    setSpinning(true);
    int best = 0;
    for (int i = 1; i < cores.size(); ++i) {
        // The strict comparison keeps the earlier core on a tie: loads 20, 70, 70 select index 1.
        if (cores[i].usage > cores[best].usage) best = i;
    }
    m_selectedIndex = best;
    Q_EMIT selectedIndexChanged();
    // Each spin ends its own spinning, also one that a later spin overtook.
    QTimer::singleShot(kSpinTime, this, [this] { setSpinning(false); });
}

void CoreRouletteStore::setSpinning(bool spinning) {
    m_spinning = spinning;
    Q_EMIT spinningChanged();
}

}  // namespace vantle
