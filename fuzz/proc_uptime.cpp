// /proc/uptime.
#include "platform/load_average_reader.h"
#include "support/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::LoadAverageReader;
    // Unknown takes two forms here: an empty optional skips the check, and a NaN inside one passes
    // it. A value of -1 would trap.
    if (const auto seconds = LoadAverageReader::parseUptime(vantle::fuzz::view(data, size))) {
        // Unknown, or an uptime a machine could have.
        if (!std::isnan(*seconds) && !(*seconds >= 0 && *seconds <= LoadAverageReader::kMaxUptimeSeconds)) {
            __builtin_trap();
        }
    }
    return 0;
}
