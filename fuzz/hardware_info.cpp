// What the machine is: /proc/cpuinfo, the CPU lists and topology, cpufreq, DMI, meminfo.
#include "platform/hardware_info_reader.h"
#include "support/tree_target.h"

std::vector<std::string> vantle::fuzz::treePaths() {
    return {
        "proc/cpuinfo",
        "proc/meminfo",
        "sys/class/dmi/id/product_name",
        "sys/devices/system/cpu/online",
        "sys/devices/cpu_atom/cpus",
        "sys/devices/system/cpu/cpu0/topology/physical_package_id",
        "sys/devices/system/cpu/cpu0/topology/core_id",
        "sys/devices/system/cpu/cpu1/topology/physical_package_id",
        "sys/devices/system/cpu/cpu1/topology/core_id",
        "sys/devices/system/cpu/cpu0/cpufreq/base_frequency",
        "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq",
    };
}

void vantle::fuzz::readTree(const QString& root) {
    using vantle::platform::HardwareInfoReader;
    // A clock is one a CPU could run at, never a product that wrapped.
    const auto clockHz = HardwareInfoReader::read(root).baseClockHz;
    if (clockHz && *clockHz > HardwareInfoReader::kMaxClockKHz * 1000) __builtin_trap();
}
