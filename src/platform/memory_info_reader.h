#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vantle::platform {

// The memory statistics, in bytes.
struct MemoryInfo {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
    std::uint64_t wiredBytes = 0;       // Unevictable + SUnreclaim + KernelStack + PageTables
    std::uint64_t compressedBytes = 0;  // zswap pool + zram memory in use
    std::uint64_t swapTotalBytes = 0;
    std::uint64_t swapFreeBytes = 0;
    std::uint64_t usedBytes() const { return totalBytes > availableBytes ? totalBytes - availableBytes : 0; }
    std::uint64_t swapUsedBytes() const { return swapTotalBytes > swapFreeBytes ? swapTotalBytes - swapFreeBytes : 0; }
};

// /proc/meminfo and the zram devices' mm_stat.
class MemoryInfoReader {
public:
    // 4 PiB: all that 52 physical address bits, the most of any 64-bit CPU,
    // can reach. A figure past it counts as missing, so none wraps in bytes.
    static constexpr std::uint64_t kMaxKiB = std::uint64_t{1} << 42;

    explicit MemoryInfoReader(const QString& root = "/");
    // None when MemTotal or MemAvailable is missing.
    std::optional<MemoryInfo> read();
    static std::optional<MemoryInfo> parse(std::string_view meminfoText);
    // The third field of a zram mm_stat: memory the compressed pages occupy;
    // 0 when missing.
    static std::uint64_t zramMemoryUsed(std::string_view mmStatText);

private:
    ProcFile m_meminfo;
    std::vector<ProcFile> m_zram;
};

}  // namespace vantle::platform
