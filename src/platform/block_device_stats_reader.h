#pragma once

#include "platform/proc_file_set.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::platform {

// Cumulative byte counters of one whole disk.
struct BlockDeviceCounters {
    std::string name;  // "nvme0n1", "sda"
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
};

// /sys/block/*/stat of whole disks (no loop, ram, zram, device-mapper or md
// devices, whose traffic the disks under them already count).
class BlockDeviceStatsReader {
public:
    explicit BlockDeviceStatsReader(const QString& root = "/");
    // Fills `disks` (its storage is reused); false when /sys/block cannot be listed.
    bool read(std::vector<BlockDeviceCounters>& disks);
    static bool isWholeDisk(std::string_view name);
    // Sectors read (field 3) and written (field 7), in 512-byte units whatever the device's sector size.
    static std::optional<BlockDeviceCounters> parseStat(std::string_view statText);

private:
    ProcFileSet m_stats;
};

}  // namespace vantle::platform
