// Thermal zones, their trip points and the CPUs' throttle counters, read twice
// (the second read compares the counters).
#include "platform/thermal_state_reader.h"
#include "support/file_tree.h"

namespace {
vantle::fuzz::FileTree& tree() {
    static auto* tree = [] {
        std::vector<std::string> paths;
        for (const char* zone : {"thermal_zone0", "thermal_zone1", "thermal_zone2"}) {
            const std::string dir = std::string("sys/class/thermal/") + zone + "/";
            for (const char* name : {"temp", "type", "trip_point_0_type", "trip_point_0_temp", "trip_point_1_type",
                                     "trip_point_1_temp", "trip_point_2_type", "trip_point_2_temp"}) {
                paths.push_back(dir + name);
            }
        }
        for (const char* cpu : {"cpu0", "cpu1", "cpu2"}) {
            const std::string dir = std::string("sys/devices/system/cpu/") + cpu + "/";
            for (const char* name : {"topology/physical_package_id", "topology/core_id",
                                     "thermal_throttle/core_throttle_count",
                                     "thermal_throttle/package_throttle_count"}) {
                paths.push_back(dir + name);
            }
        }
        return new vantle::fuzz::FileTree(paths);
    }();
    return *tree;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantle::fuzz::writeSeedIfAsked(tree());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tree().build(data, size);
    vantle::platform::ThermalStateReader reader(tree().root());
    reader.read();
    reader.read();
    return 0;
}
