/*
 * Keeps one replaceable source of the weather and calls it on each current(); while none is
 * installed, a default reading stands in.
 */
#include "lab/lab_weather.h"

namespace vantle {

namespace {
LabWeather::Source& installed() {
    static LabWeather::Source source;
    return source;
}
}  // namespace

void LabWeather::install(Source source) { installed() = std::move(source); }

ThermalWeatherKind LabWeather::kind() const {
    return thermalWeatherKindFromRawValue(rawValue).value_or(ThermalWeatherKind::clear);
}

LabWeather LabWeather::current() { return installed() ? installed()() : LabWeather{}; }

}  // namespace vantle
