// /proc/loadavg.
#include "platform/load_average_reader.h"
#include "support/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto averages = vantle::platform::LoadAverageReader::parseLoadAverages(vantle::fuzz::view(data, size))) {
        for (double average : *averages) {
            if (!std::isfinite(average) || average < 0) __builtin_trap();
        }
    }
    return 0;
}
