#pragma once

#include "sampling/thermal_weather_kind.h"

#include <QString>
#include <QWidget>

namespace vantle {

class CPUMonitor;

// The desktop widget's face: "Vantle" and the thermal weather, the
// temperature and load, and the processor's name, light on a dark plate
// whatever the appearance. Re-renders when the CPU monitor publishes.
class LabDesktopWidgetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 88;
    static constexpr int kPadding = 10;
    static constexpr int kRowSpacing = 4;

    struct Texts {
        QString weather;    // "◕ Heatwave"
        QString reading;    // "64°C  ·  CPU 37%"
        QString processor;  // as the CPU monitor names it
    };

    explicit LabDesktopWidgetView(CPUMonitor& cpu, QWidget* parent = nullptr);

    static Texts textsFor(double temperature, double cpuLoad, ThermalWeatherKind weather, const QString& processor);
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPUMonitor& m_cpu;
};

}  // namespace vantle
