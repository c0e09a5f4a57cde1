// /proc/meminfo, and a zram device's mm_stat.
#include "platform/memory_info_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::MemoryInfoReader;
    if (const auto info = MemoryInfoReader::parse(vantle::fuzz::view(data, size))) {
        // The derived figures never go below zero.
        if (info->usedBytes() > info->totalBytes || info->availableBytes > info->totalBytes) __builtin_trap();
    }
    MemoryInfoReader::zramMemoryUsed(vantle::fuzz::view(data, size));
    return 0;
}
