// /sys/block/*/stat and the device names beside it.
#include "platform/block_device_stats_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::BlockDeviceStatsReader;
    // One view serves both calls, so the same bytes are tried as a stat line and as a device name.
    const std::string_view text = vantle::fuzz::view(data, size);
    BlockDeviceStatsReader::parseStat(text);
    BlockDeviceStatsReader::isWholeDisk(text);
    return 0;
}
