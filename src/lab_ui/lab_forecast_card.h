#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QSlider;

namespace vantle {

class CPUMonitor;
class LabCardHost;
class RoleLabel;
class ThermalForecastStore;

// The thermal forecast: the outlook, the slope behind it and the horizon the
// forecast looks ahead, which the store reads at its next tick.
class LabForecastCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHorizonStep = 5;
    static constexpr int kHorizonMinimum = 15;
    static constexpr int kHorizonMaximum = 60;
    static constexpr double kDefaultHorizon = 30;

    struct Display {
        QString outlook;
        QString slope;
        bool operator==(const Display&) const = default;
    };
    static Display displayFor(const QString& emoji, const QString& outlook, double slopePerMin, double temperature);
    // The slider's minutes for what is stored: 30 when nothing or no number
    // is, else the nearest step within 15 … 60.
    static int horizonMinutes(std::optional<double> stored);

    LabForecastCard(LabCardHost& host, ThermalForecastStore& forecast, CPUMonitor& cpu, QWidget* parent = nullptr);

    QSlider* horizonSlider() const { return m_horizon; }
    const Display& shown() const { return *m_shown; }

private:
    void refresh();
    void showStoredHorizon();

    ThermalForecastStore& m_forecast;
    CPUMonitor& m_cpu;
    RoleLabel* m_outlook;
    RoleLabel* m_slope;
    QSlider* m_horizon;
    std::optional<Display> m_shown;
};

}  // namespace vantle
