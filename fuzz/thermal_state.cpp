// Thermal zones, their trip points and the CPUs' throttle counters, read twice
// (the second read compares the counters).
#include "platform/thermal_state_reader.h"
#include "support/tree_target.h"

// Joins each zone with eight file names and each CPU with four, which gives 3 × 8 + 3 × 4 = 36
// paths. They carry no leading slash, because they are relative to the tree's root.
std::vector<std::string> vantle::fuzz::treePaths() {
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
                                 "thermal_throttle/core_throttle_count", "thermal_throttle/package_throttle_count"}) {
            paths.push_back(dir + name);
        }
    }
    return paths;
}

void vantle::fuzz::readTree(const QString& root) {
    // One reader serves both reads, as a comparison needs the counters of the earlier one. No file
    // is changed here in between.
    vantle::platform::ThermalStateReader reader(root);
    reader.read();
    reader.read();
}
