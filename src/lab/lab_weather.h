#pragma once

#include "sampling/thermal_weather_kind.h"

#include <QString>

#include <functional>

namespace vantle {

// The thermal weather as the Lab stores read it. The weather is classified
// above the Lab (it looks at the tools and at the compile-farm detector), so
// the shell installs its reading at launch; until then it reads as clear.
struct LabWeather {
    using Source = std::function<LabWeather()>;

    QString rawValue = QStringLiteral("clear");
    QString title = QStringLiteral("Clear");
    bool isHot = false;  // humid, heatwave or storm

    // The step itself; clear for a raw value it does not know.
    ThermalWeatherKind kind() const;

    // Main thread.
    static void install(Source source);
    static LabWeather current();
};

}  // namespace vantle
