#pragma once

#include "platform/thermal_state.h"
#include "sampling/thermal_weather_kind.h"

namespace vantle {

// Condenses heat and load into one weather step. Stateless. The tools and the
// build it looks at sit above sampling: they hand their state down as
// `SamplingDemand` flags.
class ThermalWeather {
public:
    // What the classification looks at.
    struct Inputs {
        double temperature = 0;  // °C
        double cpuLoad = 0;      // percent
        platform::ThermalState thermalState = platform::ThermalState::Nominal;
        bool toolRunning = false;  // the stress test or the benchmark
        bool building = false;     // the compile-farm detector's build flag
    };

    ThermalWeather() = delete;

    // The present step from the live readings. Main thread.
    static ThermalWeatherKind current();
    static Inputs currentInputs();
    // First rule that holds wins; a load that is not a number counts as humid.
    static ThermalWeatherKind classify(const Inputs& in);
};

}  // namespace vantle
