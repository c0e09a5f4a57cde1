// /proc/loadavg.
#include "platform/load_average_reader.h"
#include "support/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::LoadAverageReader;
    if (const auto averages = LoadAverageReader::parseLoadAverages(vantle::fuzz::view(data, size))) {
        // Each average is unknown or one a kernel could write.
        for (double average : *averages) {
            // NaN stands for an unknown average and would fail both comparisons, so it is let
            // through before the range is tested; a reading of -0.5 traps.
            if (!std::isnan(average) && !(average >= 0 && average <= LoadAverageReader::kMaxLoadAverage)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
