/*
 * Checks the labels shown for raw hardware keys: each test walks a table of key and expected
 * label, calls a static function of the mapper and prints the key when a row fails, so one bad row
 * does not hide the others.
 */
#include "sampling/hardware_label_mapper.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Matching heeds case and more than the first two letters: "enp5s0" is Ethernet, yet "en7" and a
// bare "en" become "Network (...)", and "EN0" comes back as it is. A name that fits no rule, the
// empty one included, is returned unchanged.
TEST(HardwareLabelMapper, NamesInterfacesOfBothSystems) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"en0", "Wi-Fi"},
        {"en1", "Ethernet"},
        {"en2", "Thunderbolt"},
        {"en3", "Thunderbolt"},
        {"bridge0", "Internet Sharing"},
        {"awdl0", "AirDrop / Wi-Fi Direct"},
        {"lo0", "Loopback"},
        {"en7", "Network (en7)"},
        {"en", "Network (en)"},
        {"EN0", "EN0"},
        {"utun3", "utun3"},
        {"tun0", "tun0"},
        {"", ""},
        // Linux names
        {"lo", "Loopback"},
        {"wlp0s20f3", "Wi-Fi"},
        {"wlan0", "Wi-Fi"},
        {"eth0", "Ethernet"},
        {"enp5s0", "Ethernet"},
        {"eno1", "Ethernet"},
        {"ens33", "Ethernet"},
        {"enx00e04c680001", "Ethernet"},
        {"enP4p65s0", "Ethernet"},
        {"br0", "Bridge"},
        {"virbr0", "Bridge"},
        {"docker0", "docker0"},
        {"wwan0", "wwan0"},
    };
    for (const auto& c : cases) EXPECT_EQ(HardwareLabelMapper::interfaceLabel(c.name), c.label) << c.name;
}

// An exact key wins over its prefix: "Tp09" has its own label, while "Tp0D" falls to the "Tp" rule
// and carries its key in the text. "TG0D" and the lower-case "tc0p" reach the general label.
TEST(HardwareLabelMapper, NamesSensorsByTableThenByPrefix) {
    using Label = HardwareLabelMapper::SensorLabel;
    const struct {
        const char* key;
        Label label;
    } cases[] = {
        {"Tp09", {"CPU Proximity", "Heat near the processor package"}},
        {"Tp0T", {"CPU Die", "Core-adjacent temperature"}},
        {"Tp01", {"Performance Cluster", "P-core region"}},
        {"Tp05", {"Efficiency Cluster", "E-core region"}},
        {"Te05", {"Efficiency Die", "Low-power core heat"}},
        {"Te0L", {"Logic Board", "Board-level sensor"}},
        {"TC0P", {"CPU Package", "Overall CPU temperature"}},
        {"TC0D", {"CPU Diode", "On-die sensor"}},
        {"TCPU", {"CPU", "Processor temperature"}},
        {"Tp0D", {"CPU Sensor Tp0D", "SMC temperature key"}},
        {"Te0P", {"Efficiency Sensor Te0P", "Efficiency cluster sensor"}},
        {"TC1C", {"Thermal TC1C", "Thermal controller reading"}},
        {"TG0D", {"Sensor TG0D", "System Management Controller key"}},
        {"tc0p", {"Sensor tc0p", "System Management Controller key"}},
        {"", {"Sensor ", "System Management Controller key"}},
    };
    for (const auto& c : cases) EXPECT_EQ(HardwareLabelMapper::sensorLabel(c.key), c.label) << c.key;
}

// Fan numbers shown start at 1, so "F0Ac" is "Fan 1". Known keys are matched whole: "F2Ac" gives
// "Fan 3", but "F2Mn" keeps its key.
TEST(HardwareLabelMapper, NamesFansAndCores) {
    const struct {
        const char* key;
        const char* label;
    } fans[] = {{"F0Ac", "Fan 1"}, {"F0Mn", "Fan 1"}, {"F0Md", "Fan 1"},    {"F1Ac", "Fan 2"},   {"F1Mn", "Fan 2"},
                {"F1Md", "Fan 2"}, {"F2Ac", "Fan 3"}, {"F2Mn", "Fan F2Mn"}, {"f0ac", "Fan f0ac"}};
    for (const auto& c : fans) EXPECT_EQ(HardwareLabelMapper::fanLabel(c.key), c.label) << c.key;
    // The index counts from 0 and the label from 1; the flag picks the letter, E when true.
    EXPECT_EQ(HardwareLabelMapper::coreLabel(false, 3), "P4");
    EXPECT_EQ(HardwareLabelMapper::coreLabel(true, 0), "E1");
    EXPECT_EQ(HardwareLabelMapper::coreLabel(false, 11), "P12");
}

}  // namespace
}  // namespace vantle
