#pragma once

#include "sampling/thermal_weather_kind.h"

#include <QString>

namespace vantle {

// A three-line verse from the temperature, the load, the thermal weather and
// the busiest process. Main thread.
class HeatHaiku {
public:
    HeatHaiku() = delete;

    // From the live readings.
    static QString compose();
    // `busiest` is the busiest process's name, empty when none is known.
    static QString compose(double temperature, double cpuLoad, ThermalWeatherKind weather, const QString& busiest);
};

}  // namespace vantle
