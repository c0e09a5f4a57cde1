// /proc/uptime.
#include "platform/load_average_reader.h"
#include "support/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto seconds = vantle::platform::LoadAverageReader::parseUptime(vantle::fuzz::view(data, size))) {
        if (!std::isfinite(*seconds) || *seconds < 0) __builtin_trap();
    }
    return 0;
}
