/*
 * Turns the end of a hot spell into a three-panel story. Each timer tick gathers the live weather,
 * temperature and process list and hands them to `tickWith`, which compares the weather with that
 * of the tick before. While it is hot, the peak and the culprit are collected; a direct step from
 * hot to cooled passes them to `tellStory`, which publishes the panels and empties both for the
 * next spell.
 */
#include "lab/cooling_confession_store.h"

#include "foundation/number_text.h"
#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"

#include <algorithm>
#include <cmath>

namespace vantle {

CoolingConfessionStore& CoolingConfessionStore::shared() {
    static CoolingConfessionStore* instance = new CoolingConfessionStore;
    return *instance;
}

bool CoolingConfessionStore::isHot(ThermalWeatherKind weather) {
    return weather == ThermalWeatherKind::heatwave || weather == ThermalWeatherKind::storm;
}

bool CoolingConfessionStore::isCooled(ThermalWeatherKind weather) {
    return weather == ThermalWeatherKind::clear || weather == ThermalWeatherKind::breezy;
}

// Clears only the published story; a spell being recorded keeps its peak and culprit.
void CoolingConfessionStore::dismiss() {
    m_active.reset();
    Q_EMIT activeChanged();
}

void CoolingConfessionStore::start() {
    if (m_timer) return;
    // Starting in the middle of a hot spell makes the first tick count as its continuation, so a
    // cooling right after can still be told.
    m_lastWeather = ThermalWeather::current();
    m_timer = startRepeatingTimer(this, kTickInterval, &CoolingConfessionStore::tick);
}

void CoolingConfessionStore::tick() {
    const ProcessMonitor& processes = ProcessMonitor::shared();
    // A list the stopped monitor left behind names no culprit of now.
    const QList<ProcessSnapshot> busiest = processes.areListsCurrent() ? processes.topByCPU()
                                                                       : QList<ProcessSnapshot>{};
    tickWith(ThermalWeather::current(), CPUMonitor::shared().temperature(), busiest);
}

// Example: storm at 88, storm at 93, then clear gives a story with peak 93. If a weather that is
// neither hot nor cooled comes between, the last weather is no longer hot at the clear tick and no
// story is told.
void CoolingConfessionStore::tickWith(ThermalWeatherKind weather, double temperature,
                                      const QList<ProcessSnapshot>& busiest, const QDateTime& now) {
    if (isHot(weather)) {
        // std::max keeps the peak when the reading is no number.
        m_peakDuringHot = std::max(m_peakDuringHot, temperature);
        if (!busiest.isEmpty()) {
            m_culprit = busiest.first().name + QStringLiteral(" (") + NumberText::fixed(busiest.first().cpuPercent, 0) +
                        QStringLiteral("%)");
        }
    }
    if (isHot(m_lastWeather)) {
        // The peak is 0 when the spell had no usable reading, and then there is nothing to tell.
        if (isCooled(weather) && m_peakDuringHot > 0) tellStory(weather, temperature, now);
    } else if (isHot(weather)) {
        // A spell that starts without a reading starts with no peak.
        m_peakDuringHot = std::isfinite(temperature) ? temperature : 0;
    }
    // Must stay last: the branches above and `tellStory` need the weather of the previous tick.
    m_lastWeather = weather;
}

void CoolingConfessionStore::tellStory(ThermalWeatherKind now, double temperature, const QDateTime& at) {
    const QString name = m_culprit.isEmpty() ? QStringLiteral("something hungry") : m_culprit;
    // Each story gets a fresh id, so two stories with the same text still compare unequal.
    CoolingConfessionPanels panels;
    panels.panel1 = QStringLiteral("It got hot.\n") + name + QStringLiteral(" was working hard.");
    panels.panel2 = QStringLiteral("Peak ~") + NumberText::fixed(m_peakDuringHot, 0) +
                    QStringLiteral("°C\nWeather was ") + title(m_lastWeather);
    panels.panel3 = QStringLiteral("Now ") + title(now) + QStringLiteral(" · ") + NumberText::fixed(temperature, 0) +
                    QStringLiteral("°C\nGive it a minute.");
    panels.at = at;
    m_active = std::move(panels);
    m_peakDuringHot = 0;
    m_culprit.clear();
    Q_EMIT activeChanged();
}

}  // namespace vantle
