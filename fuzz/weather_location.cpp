// The IP geolocation reply.
#include "sampling/weather_service.h"
#include "support/fuzz_input.h"

// The parsed result is dropped, so this exercises the parsing alone and checks no property of the
// location.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::WeatherService::parseLocation(vantle::fuzz::bytes(data, size));
    return 0;
}
