// What the machine is: /proc/cpuinfo, the CPU lists and topology, cpufreq, DMI, meminfo.
#include "platform/hardware_info_reader.h"
#include "support/file_tree.h"

namespace {
vantle::fuzz::FileTree& tree() {
    static auto* tree = new vantle::fuzz::FileTree({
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
    });
    return *tree;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantle::fuzz::writeSeedIfAsked(tree());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tree().build(data, size);
    vantle::platform::HardwareInfoReader::read(tree().root());
    return 0;
}
