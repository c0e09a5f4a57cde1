// hwmon chips, thermal zones and the applesmc driver's files: the SMC key map
// made from them, then every key read through the SMC user client.
#include "platform/smc_key_data.h"
#include "platform/sysfs_smc_user_client.h"
#include "support/tree_target.h"

// The input's contents follow this order: 5 chips with 11 files each, 3 zones with 2 each, then 8
// driver files, 69 in all. A new path at the end leaves the meaning of the earlier contents as it
// was.
std::vector<std::string> vantle::fuzz::treePaths() {
    std::vector<std::string> paths;
    for (const char* chip : {"hwmon0", "hwmon1", "hwmon2", "hwmon3", "hwmon4"}) {
        const std::string dir = std::string("sys/class/hwmon/") + chip + "/";
        for (const char* name : {"name", "device/name", "temp1_input", "temp1_label", "temp2_input", "temp2_label",
                                 "temp3_input", "temp3_label", "fan1_input", "fan1_min", "fan1_max"}) {
            paths.push_back(dir + name);
        }
    }
    for (const char* zone : {"thermal_zone0", "thermal_zone1", "thermal_zone2"}) {
        for (const char* name : {"type", "temp"})
            paths.push_back(std::string("sys/class/thermal/") + zone + "/" + name);
    }
    for (const char* name : {"temp1_label", "temp1_input", "temp2_label", "temp2_input", "fan1_input", "fan1_min",
                             "fan1_max", "fan2_input"}) {
        paths.push_back(std::string("sys/devices/platform/applesmc.768/") + name);
    }
    return paths;
}

void vantle::fuzz::readTree(const QString& root) {
    using namespace vantle::platform;
    const auto client = SysfsSmcUserClient::open(root);
    if (!client) return;
    SMCKeyData input{};
    // Zeroed so that a call that leaves the output alone gives a count of 0, and the loop is
    // skipped.
    SMCKeyData output{};
    input.data8 = static_cast<std::uint8_t>(SMCCommand::keyCount);
    client->callStructMethod(kSMCSelector, input, output);
    // Copied out because the calls in the loop reuse the output.
    const std::uint32_t count = output.data32;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Cleared so that the key and size of the previous read don't go along with the index
        // request.
        input = SMCKeyData{};
        input.data8 = static_cast<std::uint8_t>(SMCCommand::keyAtIndex);
        input.data32 = i;
        client->callStructMethod(kSMCSelector, input, output);
        input = SMCKeyData{};
        // The output still holds the answer for this index; its key and size must be taken before
        // the read overwrites it.
        input.key = output.key;
        input.dataSize = output.dataSize;
        input.data8 = static_cast<std::uint8_t>(SMCCommand::readKey);
        client->callStructMethod(kSMCSelector, input, output);
    }
}
