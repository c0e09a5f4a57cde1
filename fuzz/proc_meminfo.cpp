// /proc/meminfo, and a zram device's mm_stat.
#include "platform/memory_info_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::MemoryInfoReader;
    if (const auto info = MemoryInfoReader::parse(vantle::fuzz::view(data, size))) {
        // The derived figures never go below zero, and no figure wrapped on its way to bytes.
        if (info->usedBytes() > info->totalBytes || info->availableBytes > info->totalBytes) __builtin_trap();
        constexpr std::uint64_t kMaxBytes = MemoryInfoReader::kMaxKiB * 1024;
        if (info->totalBytes > kMaxBytes || info->swapTotalBytes > kMaxBytes || info->wiredBytes > 4 * kMaxBytes) {
            __builtin_trap();
        }
    }
    if (MemoryInfoReader::zramMemoryUsed(vantle::fuzz::view(data, size)) > MemoryInfoReader::kMaxKiB * 1024) {
        __builtin_trap();
    }
    return 0;
}
