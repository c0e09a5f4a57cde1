// /proc/pressure/memory.
#include "platform/memory_pressure_reader.h"
#include "support/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::MemoryPressureReader;
    if (const auto avg10 = MemoryPressureReader::parseSomeAvg10(vantle::fuzz::view(data, size))) {
        // The finite test is needed beside the sign test, as NaN < 0 is false; levelFor then gets
        // finite values from zero up.
        if (!std::isfinite(*avg10) || *avg10 < 0) __builtin_trap();
        MemoryPressureReader::levelFor(*avg10);
    }
    return 0;
}
