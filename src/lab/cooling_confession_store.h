#pragma once

#include "lab/cooling_confession_panels.h"
#include "platform/wake_sharing.h"
#include "sampling/process_snapshot.h"
#include "sampling/thermal_weather_kind.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantle {

// Tells a three-panel story when a hot spell (heatwave or storm) drops
// straight to clear or breezy between two 4 s ticks. Nothing is kept across
// launches. Main thread.
class CoolingConfessionStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<CoolingConfessionPanels> active READ active NOTIFY activeChanged)
public:
    static constexpr std::chrono::milliseconds kTickInterval{4000};

    static CoolingConfessionStore& shared();
    CoolingConfessionStore() = default;

    const std::optional<CoolingConfessionPanels>& active() const { return m_active; }
    void dismiss();

    // Takes the present weather as the last one and ticks every 4 s; a
    // second start does nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    void tick();
    // One tick with the weather, the CPU temperature and the busiest
    // processes (empty when the process monitor's list is not current).
    void tickWith(ThermalWeatherKind weather, double temperature, const QList<ProcessSnapshot>& busiest,
                  const QDateTime& now = QDateTime::currentDateTime());
    // The weather the next tick compares with.
    void setLastWeather(ThermalWeatherKind weather) { m_lastWeather = weather; }

    static bool isHot(ThermalWeatherKind weather);
    static bool isCooled(ThermalWeatherKind weather);

Q_SIGNALS:
    void activeChanged();

private:
    void tellStory(ThermalWeatherKind now, double temperature, const QDateTime& at);

    std::optional<CoolingConfessionPanels> m_active;
    ThermalWeatherKind m_lastWeather = ThermalWeatherKind::clear;
    double m_peakDuringHot = 0;
    QString m_culprit;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
