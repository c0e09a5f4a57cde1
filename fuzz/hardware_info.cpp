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

void vantle::fuzz::readTree(const QString& root) { vantle::platform::HardwareInfoReader::read(root); }
