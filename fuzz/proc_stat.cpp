// /proc/stat: the per-core tick counters.
#include "platform/cpu_ticks_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The vector starts empty at each run, so no cores from an earlier input are left in it.
    std::vector<vantle::platform::CoreTicks> cores;
    vantle::platform::CpuTicksReader::parse(vantle::fuzz::view(data, size), cores);
    return 0;
}
