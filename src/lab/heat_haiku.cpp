/*
 * Builds the verse from one set of readings: the weather gives the first line, the rounded numbers
 * and the busiest process the second, and thresholds on the same rounded numbers choose the third.
 */
#include "lab/heat_haiku.h"

#include "foundation/number_text.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"

#include <cmath>

namespace vantle {

QString HeatHaiku::compose() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    const ProcessMonitor& processes = ProcessMonitor::shared();
    // The emptiness check must come before `first()`, which needs a non-empty list.
    const QString busiest = processes.areListsCurrent() && !processes.topByCPU().isEmpty()
                                ? processes.topByCPU().first().name
                                : QString();
    return compose(cpu.temperature(), cpu.totalUsage(), ThermalWeather::current(), busiest);
}

QString HeatHaiku::compose(double temperature, double cpuLoad, ThermalWeatherKind weather, const QString& busiest) {
    // Halves away from zero; kept as doubles, so a reading that is no number
    // stays one and takes no line of its own.
    const double t = std::round(temperature);
    const double c = std::round(cpuLoad);
    const QString line1 = glyph(weather).toString() + QLatin1Char(' ') + title(weather) + QStringLiteral(" sky hums");
    const QString line2 = NumberText::fixed(t, 0) + QStringLiteral("° · ") + NumberText::fixed(c, 0) +
                          QStringLiteral("% — ") + (busiest.isEmpty() ? QStringLiteral("the kernel") : busiest) +
                          QStringLiteral(" dreams");
    QString line3;
    // The first match wins, so heat goes before load: 90° at 95 % sings fire. Rounding comes
    // first, so 88.4 counts as 88 and misses this line while 88.5 counts as 89 and takes it. A NaN
    // fails every comparison; with both readings NaN the last line is used.
    if (t > 88) {
        line3 = QStringLiteral("silicon sings fire");
    } else if (c >= 81) {
        line3 = QStringLiteral("cores race the sunrise");
    } else if (t < 50) {
        line3 = QStringLiteral("quiet circuits rest");
    } else {
        line3 = QStringLiteral("fans keep soft secrets");
    }
    return line1 + QLatin1Char('\n') + line2 + QLatin1Char('\n') + line3;
}

}  // namespace vantle
