// The forecast reply: a temperature read is always one the Earth could have.
#include "sampling/weather_service.h"
#include "support/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto snapshot = vantle::WeatherService::parseForecast(vantle::fuzz::bytes(data, size), QStringLiteral("Lisbon"));
    if (snapshot && !vantle::WeatherService::isEarthlyTemperature(snapshot->tempC)) std::abort();
    return 0;
}
