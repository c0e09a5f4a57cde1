// The battery's and the chargers' attributes in /sys/class/power_supply.
#include "platform/smart_battery_reader.h"
#include "support/tree_target.h"

// The order here is the order of the contents in the input, so moving or inserting a path changes
// what existing inputs mean. The list has 22 battery files and then 3 × 3 charger files, 31 in
// all.
std::vector<std::string> vantle::fuzz::treePaths() {
    std::vector<std::string> paths;
    // clang-format off
    for (const char* name : {"type", "scope", "present", "status", "capacity", "charge_now", "charge_full",
                             "charge_full_design", "energy_now", "energy_full", "energy_full_design", "voltage_now",
                             "voltage_min_design", "current_now", "power_now", "cycle_count", "temp",
                             "time_to_empty_avg", "time_to_full_avg", "time_to_empty_now", "time_to_full_now",
                             "constant_charge_current"}) {
        paths.push_back(std::string("sys/class/power_supply/BAT0/") + name);
    }
    // clang-format on
    for (const char* supply : {"AC", "ADP1", "hidpp_battery_0"}) {
        for (const char* name : {"type", "scope", "online"}) {
            paths.push_back(std::string("sys/class/power_supply/") + supply + "/" + name);
        }
    }
    return paths;
}

// The reader is built anew for this one read, so nothing it holds carries over to the next tree.
void vantle::fuzz::readTree(const QString& root) { vantle::platform::SmartBatteryReader(root).read(); }
