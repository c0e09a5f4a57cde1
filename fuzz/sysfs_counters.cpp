// The counters read on every pass from /sys: disks' stat, network interfaces'
// byte counters, graphics cards' busy percentage, zram's mm_stat beside
// /proc/meminfo.
#include "platform/block_device_stats_reader.h"
#include "platform/gpu_busy_reader.h"
#include "platform/interface_counters_reader.h"
#include "platform/memory_info_reader.h"
#include "support/tree_target.h"

std::vector<std::string> vantle::fuzz::treePaths() {
    return {
        "sys/block/nvme0n1/stat",
        "sys/block/sda/stat",
        "sys/block/loop0/stat",
        "sys/block/zram0/stat",
        "sys/block/zram0/mm_stat",
        "proc/meminfo",
        "sys/class/net/wlp0s20f3/statistics/rx_bytes",
        "sys/class/net/wlp0s20f3/statistics/tx_bytes",
        "sys/class/drm/card0/device/gpu_busy_percent",
        "sys/class/drm/card1/device/gpu_busy_percent",
    };
}

void vantle::fuzz::readTree(const QString& root) {
    using namespace vantle::platform;
    std::vector<BlockDeviceCounters> disks;
    BlockDeviceStatsReader(root).read(disks);
    InterfaceCountersReader(root).read(QStringLiteral("wlp0s20f3"));
    GpuBusyReader(root).read();
    MemoryInfoReader(root).read();
}
