/*
 * Takes one reading of the CPU state and two demand flags, then runs it through rules ordered from
 * most to least severe; classify works on its argument alone, so equal inputs give equal steps.
 */
#include "sampling/thermal_weather.h"

#include "sampling/cpu_monitor.h"
#include "sampling/sampling_demand.h"

#include <cmath>

namespace vantle {

using platform::ThermalState;

ThermalWeatherKind ThermalWeather::current() { return classify(currentInputs()); }

ThermalWeather::Inputs ThermalWeather::currentInputs() {
    const CPUMonitor& cpu = CPUMonitor::shared();
    return {cpu.temperature(), cpu.totalUsage(), cpu.thermalState(), SamplingDemand::toolRunning(),
            SamplingDemand::building()};
}

ThermalWeatherKind ThermalWeather::classify(const Inputs& in) {
    using Kind = ThermalWeatherKind;
    const double t = in.temperature;
    const double load = in.cpuLoad;
    if (in.thermalState == ThermalState::Critical || in.toolRunning) return Kind::storm;
    // With thermal state Nominal, 80 °C and 50 percent load, a build gives heatwave; without it
    // the same readings give humid.
    if ((in.building && t >= 75) || in.thermalState == ThermalState::Serious || t >= 90 || load >= 92) {
        return Kind::heatwave;
    }
    // NaN fails each comparison, so without the explicit test an unknown load could pass as breezy
    // or clear.
    if (t >= 78 || load >= 70 || std::isnan(load) || in.thermalState == ThermalState::Fair) return Kind::humid;
    if (load >= 35 || t >= 55) return Kind::breezy;
    return Kind::clear;
}

}  // namespace vantle
