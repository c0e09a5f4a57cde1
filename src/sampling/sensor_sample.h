#pragma once

#include "platform/thermal_state.h"

#include <vector>

namespace vantle {

// What the tick's sensor step hands to the main thread.
struct SensorSample {
    bool isLowPowerModeEnabled = false;
    platform::ThermalState thermalState = platform::ThermalState::Nominal;
    // CPU temperatures in °C that survived the key-family passes; empty when
    // sensors were not read.
    std::vector<double> readings;
};

}  // namespace vantle
