/*
 * Collects the bytes read and written per disk from the sysfs stat files. The file set gets
 * isWholeDisk as its name filter, and read turns each text it delivers into one record through
 * parseStat.
 */
#include "platform/block_device_stats_reader.h"

namespace vantle::platform {

BlockDeviceStatsReader::BlockDeviceStatsReader(const QString& root)
    : m_stats(root + "/sys/block", QStringLiteral("stat"), &BlockDeviceStatsReader::isWholeDisk) {}

bool BlockDeviceStatsReader::read(std::vector<BlockDeviceCounters>& disks) {
    disks.clear();
    return m_stats.readAll([&](std::string_view name, std::string_view text) {
        auto counters = parseStat(text);
        // A text that does not parse drops this disk alone.
        if (!counters) return;
        counters->name.assign(name);
        disks.push_back(std::move(*counters));
    });
}

bool BlockDeviceStatsReader::isWholeDisk(std::string_view name) {
    for (std::string_view prefix : {"loop", "ram", "zram", "dm-", "md"}) {
        if (name.substr(0, prefix.size()) == prefix) return false;
    }
    return !name.empty();
}

std::optional<BlockDeviceCounters> BlockDeviceStatsReader::parseStat(std::string_view statText) {
    unsigned long long field[7] = {};
    for (unsigned long long& value : field) {
        // Each call takes the next number off the front, so fewer than seven fail.
        if (!text::parseUnsigned(statText, value)) return std::nullopt;
    }
    BlockDeviceCounters counters;
    // The array counts from zero: 2048 sectors in field[2] are 1048576 bytes.
    counters.readBytes = field[2] * 512;
    counters.writtenBytes = field[6] * 512;
    return counters;
}

}  // namespace vantle::platform
