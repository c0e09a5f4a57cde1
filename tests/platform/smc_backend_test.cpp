/*
 * Turns trees of sysfs sensor files into lists of SMC keys and checks both the list and the
 * answers a client gives from it. Discovery takes a root folder, so the tests point it at stored
 * machine fixtures or at a small tree they write first. The client tests then send SMC command
 * structs through one call and look at the result code, type, size and bytes that come back. Tree
 * contents must be in place before discovery or opening, while the value in a sensor file may
 * change afterwards and is expected to show in the next read.
 */
#include "platform/smc_key_map.h"
#include "platform/sysfs_smc_user_client.h"

#include "support/build_paths.h"
#include "support/fixture_tree.h"
#include "support/open_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vantle::platform {
namespace {

// The fields are borrowed pointers, so the text behind them has to outlive the expectKeys call.
// String literals do; paths built at run time need a named owner in the test.
struct ExpectedKey {
    const char* key;
    const char* type;
    const char* path;  // relative to the fixture root
};

// Compares position by position, so the order of discovery is part of what is checked, not just
// the set of keys.
void expectKeys(const QString& root, const std::vector<ExpectedKey>& expected) {
    const std::vector<SmcKeyMap::Source> found = SmcKeyMap::discover(root);
    // A size mismatch returns from this helper before the loop could index past the end of the
    // found list. It does not stop the calling test.
    ASSERT_EQ(found.size(), expected.size()) << root.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(found[i].key, expected[i].key);
        EXPECT_EQ(found[i].dataType, expected[i].type);
        EXPECT_EQ(found[i].path, root + "/" + expected[i].path);
    }
}

// The digit in a core key is not the input's number: temp2, temp6 and temp10 to temp13 become TC0C
// to TC5C without gaps. Within a chip the temperatures come before the fan keys, and inputs go in
// numeric order, so temp6 precedes temp10.
TEST(SmcKeyMap, IntelLaptopHwmonAndThermalZones) {
    // Every thermal zone repeats a family a hwmon chip filled, so none adds a key;
    // the Dell SMM chip is no driver of the table, so its readings are Ts keys.
    expectKeys(test::linuxFixturesDir() + "/intel-laptop", {
                                                               {"TA0P", "flt ", "sys/class/hwmon/hwmon0/temp1_input"},
                                                               {"TC0P", "flt ", "sys/class/hwmon/hwmon1/temp1_input"},
                                                               {"TC0C", "flt ", "sys/class/hwmon/hwmon1/temp2_input"},
                                                               {"TC1C", "flt ", "sys/class/hwmon/hwmon1/temp6_input"},
                                                               {"TC2C", "flt ", "sys/class/hwmon/hwmon1/temp10_input"},
                                                               {"TC3C", "flt ", "sys/class/hwmon/hwmon1/temp11_input"},
                                                               {"TC4C", "flt ", "sys/class/hwmon/hwmon1/temp12_input"},
                                                               {"TC5C", "flt ", "sys/class/hwmon/hwmon1/temp13_input"},
                                                               {"Ts0S", "flt ", "sys/class/hwmon/hwmon2/temp1_input"},
                                                               {"Ts1S", "flt ", "sys/class/hwmon/hwmon2/temp2_input"},
                                                               {"F0Ac", "fpe2", "sys/class/hwmon/hwmon2/fan1_input"},
                                                               {"F0Mn", "fpe2", "sys/class/hwmon/hwmon2/fan1_min"},
                                                               {"F0Mx", "fpe2", "sys/class/hwmon/hwmon2/fan1_max"},
                                                               {"TH0x", "flt ", "sys/class/hwmon/hwmon3/temp1_input"},
                                                               {"TW0P", "flt ", "sys/class/hwmon/hwmon4/temp1_input"},
                                                           });
}

// Fan numbers run on across chips: fan1 of hwmon1 is F0, so fan1 and fan2 of hwmon3 become F1 and
// F2. A fan may also have fewer keys than another; F1 and F2 are expected without an Mx key.
TEST(SmcKeyMap, AmdDesktopHwmon) {
    expectKeys(test::linuxFixturesDir() + "/amd-desktop", {
                                                              {"TC0D", "flt ", "sys/class/hwmon/hwmon0/temp1_input"},
                                                              {"TC0C", "flt ", "sys/class/hwmon/hwmon0/temp3_input"},
                                                              {"TG0D", "flt ", "sys/class/hwmon/hwmon1/temp1_input"},
                                                              {"TG0H", "flt ", "sys/class/hwmon/hwmon1/temp2_input"},
                                                              {"F0Ac", "fpe2", "sys/class/hwmon/hwmon1/fan1_input"},
                                                              {"F0Mn", "fpe2", "sys/class/hwmon/hwmon1/fan1_min"},
                                                              {"F0Mx", "fpe2", "sys/class/hwmon/hwmon1/fan1_max"},
                                                              {"TH0x", "flt ", "sys/class/hwmon/hwmon2/temp1_input"},
                                                              {"Ts0S", "flt ", "sys/class/hwmon/hwmon3/temp1_input"},
                                                              {"Ts1S", "flt ", "sys/class/hwmon/hwmon3/temp2_input"},
                                                              {"Ts2S", "flt ", "sys/class/hwmon/hwmon3/temp3_input"},
                                                              {"F1Ac", "fpe2", "sys/class/hwmon/hwmon3/fan1_input"},
                                                              {"F1Mn", "fpe2", "sys/class/hwmon/hwmon3/fan1_min"},
                                                              {"F2Ac", "fpe2", "sys/class/hwmon/hwmon3/fan2_input"},
                                                              {"F2Mn", "fpe2", "sys/class/hwmon/hwmon3/fan2_min"},
                                                          });
}

TEST(SmcKeyMap, AppleSmcPassesItsOwnKeysAndNothingElse) {
    const QString smc = "sys/devices/platform/applesmc.768/";
    // The position gives the input file: the first key belongs to temp1_input and the fifteenth,
    // Ts0S, to temp15_input. TCGC is expected here because the machine names its own keys, though
    // numbering the cores of a hwmon chip skips it.
    const char* keys[] = {"TB0T", "TC0E", "TC0F", "TC0P", "TC1C", "TC2C", "TCGC", "TCSA",
                          "TCXC", "TM0P", "TPCD", "Ta0P", "Th1H", "Ts0P", "Ts0S"};
    std::vector<std::string> paths;
    std::vector<ExpectedKey> expected;
    // The paths are completed before the next loop takes c_str() pointers into them. Doing both in
    // one loop could leave earlier pointers dangling when the vector grows and moves its strings.
    for (int i = 0; i < 15; ++i) paths.push_back((smc + QString("temp%1_input").arg(i + 1)).toStdString());
    for (int i = 0; i < 15; ++i) expected.push_back({keys[i], "sp78", paths[static_cast<size_t>(i)].c_str()});
    const std::string fan = smc.toStdString() + "fan1_";
    // A named array keeps the three joined strings alive until expectKeys has run; pointers into
    // temporaries would dangle after their statement.
    const std::string fanPaths[] = {fan + "input", fan + "min", fan + "max"};
    expected.push_back({"F0Ac", "fpe2", fanPaths[0].c_str()});
    expected.push_back({"F0Mn", "fpe2", fanPaths[1].c_str()});
    expected.push_back({"F0Mx", "fpe2", fanPaths[2].c_str()});
    expectKeys(test::linuxFixturesDir() + "/applesmc-machine", expected);
}

// A tree without sensors is an ordinary outcome: discovery gives an empty list, for a missing root
// too, and open gives a null client. Callers therefore have to check the pointer before sending a
// command.
TEST(SmcKeyMap, NoSensorsNoKeys) {
    EXPECT_TRUE(SmcKeyMap::discover(test::linuxFixturesDir() + "/minimal-vm").empty());
    EXPECT_EQ(SysfsSmcUserClient::open(test::linuxFixturesDir() + "/minimal-vm"), nullptr);
    EXPECT_TRUE(SmcKeyMap::discover("/nonexistent-root").empty());
}

// GoogleTest constructs a new fixture object for each test, so files written by one test are not
// seen by the next.
class SensorTree : public ::testing::Test {
protected:
    QString root() const { return m_tree.root(); }
    void write(const QString& relative, const QByteArray& content) { m_tree.write(relative, content); }

private:
    test::FixtureTree m_tree;
};

TEST_F(SensorTree, OddTreesMapSafely) {
    // A chip without a name tells nothing: skipped. A legacy chip keeps its name
    // and files on the parent device. Tdie beats Tctl (an offset reading).
    write("sys/class/hwmon/hwmon0/temp1_input", "50000\n");
    write("sys/class/hwmon/hwmon1/device/name", "k10temp\n");
    write("sys/class/hwmon/hwmon1/device/temp1_label", "Tctl\n");
    write("sys/class/hwmon/hwmon1/device/temp1_input", "70000\n");
    write("sys/class/hwmon/hwmon1/device/temp2_label", "Tdie\n");
    write("sys/class/hwmon/hwmon1/device/temp2_input", "50000\n");
    // Seventeen cores: the seventeenth would be TCGC, a key the CPU passes leave out.
    write("sys/class/hwmon/hwmon10/name", "coretemp\n");
    // Core 0 is on temp2 and core 16 on temp18. The key's digit runs 0 to 9, then A to F for cores
    // 10 to 15; core 16 would be G and gets H instead.
    for (int core = 0; core < 17; ++core) {
        write(QString("sys/class/hwmon/hwmon10/temp%1_label").arg(core + 2), QString("Core %1\n").arg(core).toUtf8());
        write(QString("sys/class/hwmon/hwmon10/temp%1_input").arg(core + 2), "40000\n");
    }
    // A zone without a type, one whose temp file is missing, and one whose family no chip filled.
    write("sys/class/thermal/thermal_zone0/temp", "30000\n");
    write("sys/class/thermal/thermal_zone1/type", "cpu-thermal\n");
    write("sys/class/thermal/thermal_zone2/type", "x86_pkg_temp\n");
    write("sys/class/thermal/thermal_zone2/temp", "45000\n");
    // An applesmc folder without labels does not hide the hwmon chips.
    write("sys/devices/platform/applesmc.768/name", "applesmc\n");

    const auto found = SmcKeyMap::discover(root());
    QStringList keys;
    for (const auto& source : found) keys << source.key;
    // Taking the first key out shifts the list by one against found: keys[17] is the same entry as
    // found[18]. The 19 entries are TC0D, seventeen cores and the zone's TC0P.
    EXPECT_EQ(keys.takeFirst(), "TC0D");
    // The path tells which reading won: temp2 is the one labelled Tdie, while Tctl on temp1 leaves
    // no key behind.
    EXPECT_EQ(found[0].path, root() + "/sys/class/hwmon/hwmon1/device/temp2_input");
    ASSERT_EQ(keys.size(), 18);
    EXPECT_EQ(keys[15], "TCFC");
    EXPECT_EQ(keys[16], "TCHC");
    EXPECT_FALSE(keys.contains("TCGC"));
    EXPECT_EQ(keys[17], "TC0P");
    // Zone 2 supplies the package key since neither chip above filled that family; the coretemp
    // chip here has core labels but no package label.
    EXPECT_EQ(found[18].path, root() + "/sys/class/thermal/thermal_zone2/temp");
}

// Inputs past the count one discovery looks at are left out, the last found first.
TEST(SmcKeyMap, ADiscoveryLooksAtABoundedNumberOfInputs) {
    constexpr int kMost = SmcKeyMap::kMostInputs;
    // Each case: how many coretemp inputs without a label (nothing maps) come
    // ahead of the package, a fan and a thermal zone; then the keys found.
    const std::pair<int, QStringList> cases[] = {
        {kMost - 3, {"TC0P", "F0Ac", "TA0P"}},
        {kMost - 2, {"TC0P", "F0Ac"}},
        {kMost - 1, {"TC0P"}},
        {kMost, {}},
    };
    // Inputs that map to nothing still use up the limit. With kMost - 2 of them the package is
    // input kMost - 1 and the fan is input kMost, so the thermal zone is left out.
    for (const auto& [unmapped, expected] : cases) {
        SCOPED_TRACE(unmapped);
        test::FixtureTree tree;
        const QString chip = "sys/class/hwmon/hwmon0/";
        tree.write(chip + "name", "coretemp\n");
        for (int n = 1; n <= unmapped; ++n) tree.write(chip + QString("temp%1_input").arg(n), "40000\n");
        // The package takes the number right after the unmapped inputs, which puts it behind them
        // in numeric order and makes it the first to map.
        tree.write(chip + QString("temp%1_label").arg(unmapped + 1), "Package id 0\n");
        tree.write(chip + QString("temp%1_input").arg(unmapped + 1), "50000\n");
        tree.write(chip + "fan1_input", "1200\n");
        tree.write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
        tree.write("sys/class/thermal/thermal_zone0/temp", "30000\n");
        QStringList keys;
        for (const auto& source : SmcKeyMap::discover(tree.root())) keys << source.key;
        // Joined text compares order as well as content and prints readably on a failure; the case
        // without keys compares as empty text.
        EXPECT_EQ(keys.join(" ").toStdString(), expected.join(" ").toStdString());
    }
}

// The listing changes with the chips and zones, not with the files inside them.
TEST_F(SensorTree, TheSensorFoldersListChipsAndZonesOnly) {
    write("sys/class/hwmon/hwmon0/name", "coretemp\n");
    const QStringList before = SmcKeyMap::sensorFolders(root());
    EXPECT_EQ(before, QStringList{"hwmon/hwmon0"});
    write("sys/class/hwmon/hwmon0/temp1_input", "40000\n");
    // A new input inside a known chip leaves the listing equal, so comparing two listings reveals
    // chips and zones that came or went, but not a changed set of inputs.
    EXPECT_EQ(SmcKeyMap::sensorFolders(root()), before);
    write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
    write("sys/class/hwmon/hwmon1/name", "nvme\n");
    // The parentheses keep the commas of the braced list from being taken as further macro
    // arguments.
    EXPECT_EQ(SmcKeyMap::sensorFolders(root()), (QStringList{"hwmon/hwmon0", "hwmon/hwmon1", "thermal/thermal_zone0"}));
}

// Builds a request with the command number in data8. What else matters depends on the command:
// keyAtIndex takes its index in data32, while keyInfo and readKey name a key, and a read also
// states a size.
SMCKeyData commandFor(SMCCommand command, const QString& key = QString(), std::uint32_t dataSize = 0,
                      std::uint32_t data32 = 0) {
    SMCKeyData input;
    input.key = fourCharCode(key);
    input.data8 = static_cast<std::uint8_t>(command);
    input.dataSize = dataSize;
    input.data32 = data32;
    return input;
}

// Two levels of failure are kept apart. The call returns true once the selector is accepted, even
// for an unknown key, index or command, and the result field then carries the error; a wrong
// selector makes the call itself return false.
TEST_F(SensorTree, ClientAnswersTheSmcCommandsInEachKeysLayout) {
    write("sys/devices/platform/applesmc.768/temp1_label", "TC0P\n");
    write("sys/devices/platform/applesmc.768/temp1_input", "45500\n");
    write("sys/devices/platform/applesmc.768/fan1_input", "2000\n");
    auto client = SysfsSmcUserClient::open(root());
    ASSERT_NE(client, nullptr);
    SMCKeyData out;

    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyCount), out));
    EXPECT_EQ(out.result, kSMCSuccess);
    EXPECT_EQ(out.data32, 2u);
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyAtIndex, {}, 0, 1), out));
    EXPECT_EQ(fourCharText(out.key), "F0Ac");
    EXPECT_EQ(out.dataType, fourCharCode("fpe2"));
    EXPECT_EQ(out.dataSize, 2u);
    // Indices start at 0, so with two keys index 2 is the first one past the end.
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyAtIndex, {}, 0, 2), out));
    EXPECT_EQ(out.result, kSMCKeyNotFound);

    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyInfo, "TC0P"), out));
    EXPECT_EQ(out.result, kSMCSuccess);
    EXPECT_EQ(out.dataType, fourCharCode("sp78"));
    EXPECT_EQ(out.dataSize, 2u);
    // The file's 45500 is thousandths of a degree. sp78 has eight fraction bits, so 45.5 × 256 =
    // 11648 = 0x2D80, stored high byte first.
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::readKey, "TC0P", 2), out));
    EXPECT_EQ(out.result, kSMCSuccess);
    EXPECT_EQ(out.bytes[0], 0x2D);  // 45.5 °C in sp78
    EXPECT_EQ(out.bytes[1], 0x80);
    // fpe2 has two fraction bits: 2000 × 4 = 8000 = 0x1F40, again high byte first.
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::readKey, "F0Ac", 2), out));
    EXPECT_EQ(out.bytes[0], 0x1F);  // 2000 RPM in fpe2: 8000
    EXPECT_EQ(out.bytes[1], 0x40);

    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::readKey, "TZ9Z", 2), out));
    EXPECT_EQ(out.result, kSMCKeyNotFound);
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(static_cast<SMCCommand>(6), "TC0P"), out));
    EXPECT_NE(out.result, kSMCSuccess);
    EXPECT_FALSE(client->callStructMethod(3, commandFor(SMCCommand::keyCount), out));
}

// A family of keys holds 62 sensors: a server of a hundred drives fills one
// and still holds no more than a group's few files open, each key still read.
TEST_F(SensorTree, AHundredDrivesHoldAFewFilesOpenAndEveryKeyIsRead) {
    for (int chip = 0; chip < 100; ++chip) {
        const QString dir = QString("sys/class/hwmon/hwmon%1/").arg(chip);
        write(dir + "name", "nvme\n");
        write(dir + "temp1_label", "Composite\n");
        // Neighbouring chips differ by a quarter degree, from 30 up to 54.75, so a key that read
        // another chip's file would show a wrong value. Quarters are exact in a float.
        write(dir + "temp1_input", QByteArray::number(30000 + 250 * chip) + "\n");
    }
    auto client = SysfsSmcUserClient::open(root());
    ASSERT_NE(client, nullptr);
    SMCKeyData out;
    ASSERT_TRUE(client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyCount), out));
    const std::uint32_t keys = out.data32;
    // With 32 keys or fewer, the open-file checks below would not show that the number of files is
    // capped.
    ASSERT_GT(keys, 32u) << "more keys than the 32 that stay open";
    // Each key's value in flt, as the temperature passes read it.
    const auto readAll = [&] {
        std::vector<float> values;
        for (std::uint32_t i = 0; i < keys; ++i) {
            client->callStructMethod(kSMCSelector, commandFor(SMCCommand::keyAtIndex, {}, 0, i), out);
            // The code is copied because the read reuses out for its answer, and the failure
            // message still needs the key. It goes into the request as a number, since commandFor
            // takes text.
            const std::uint32_t key = out.key;
            SMCKeyData in = commandFor(SMCCommand::readKey, {}, 4);
            in.key = key;
            client->callStructMethod(kSMCSelector, in, out);
            EXPECT_EQ(out.result, kSMCSuccess) << fourCharText(key).toStdString();
            float value = 0;
            std::memcpy(&value, out.bytes, 4);
            values.push_back(value);
        }
        return values;
    };
    const std::vector<float> first = readAll();
    EXPECT_EQ(test::openFilesUnder(root()), 32);
    // The key's index doubles as the chip's number, because the keys follow the chips in order
    // from hwmon0.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_FLOAT_EQ(first[i], 30 + 0.25f * i) << i;

    // The last key's file is opened when due: it reads the value of now.
    const QString lastInput = QString("sys/class/hwmon/hwmon%1/temp1_input").arg(keys - 1);
    // With 62 keys, for example, this is hwmon61, which first read 45.25. A value remembered from
    // the first pass would not give 77.
    write(lastInput, "77000\n");
    EXPECT_FLOAT_EQ(readAll().back(), 77);
    EXPECT_EQ(test::openFilesUnder(root()), 32);
}

TEST_F(SensorTree, BadSensorFilesAreFailedReadsNeverMadeUpValues) {
    write("sys/class/hwmon/hwmon0/name", "coretemp\n");
    write("sys/class/hwmon/hwmon0/temp1_label", "Package id 0\n");
    write("sys/class/hwmon/hwmon0/temp1_input", "50000\n");
    write("sys/devices/platform/applesmc.768/temp1_label", "TC0P\n");
    write("sys/devices/platform/applesmc.768/temp1_input", "50000\n");
    // Both clients get their key lists directly instead of through discovery, which lets one
    // chip-style and one applesmc-style source exist side by side and lets F0Ac be listed before
    // its file exists. The last field is 1000 for thousandths of a degree and 1 for a fan's RPM.
    SysfsSmcUserClient hwmon({{"TC0P", "flt ", root() + "/sys/class/hwmon/hwmon0/temp1_input", 1000}});
    SysfsSmcUserClient sp78({{"TC0P", "sp78", root() + "/sys/devices/platform/applesmc.768/temp1_input", 1000},
                             {"F0Ac", "fpe2", root() + "/sys/devices/platform/applesmc.768/fan1_input", 1}});
    const auto read = [](SysfsSmcUserClient& client, const char* key) {
        SMCKeyData out;
        // Four bytes are requested even for the two-byte sp78 and fpe2 keys, and such a read is
        // still expected to succeed.
        client.callStructMethod(kSMCSelector, commandFor(SMCCommand::readKey, key, 4), out);
        return out.result;
    };

    struct Case {
        const char* content;
        std::uint8_t flt, sp78;
    };
    // sp78 is signed with seven whole bits, so it spans -128 to just under 128: -40 fits, while
    // 255 and -273 do not. The long row of nines fails in both layouts, although a float could
    // hold its magnitude, because it is beyond a 64-bit integer.
    const Case cases[] = {
        {"", kSMCError, kSMCError},
        {"\n", kSMCError, kSMCError},
        {"fifty\n", kSMCError, kSMCError},
        {"50000 extra\n", kSMCError, kSMCError},
        {"255000\n", kSMCSuccess, kSMCError},   // beyond sp78's range: not clipped into a value
        {"-273000\n", kSMCSuccess, kSMCError},  // flt holds it; the reader's ranges drop it
        {"-40000\n", kSMCSuccess, kSMCSuccess},
        {"99999999999999999999999\n", kSMCError, kSMCError},
    };
    // The same two clients serve all the cases while the files change beneath them, so a failed
    // read must not spoil the later good ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        write("sys/class/hwmon/hwmon0/temp1_input", c.content);
        write("sys/devices/platform/applesmc.768/temp1_input", c.content);
        EXPECT_EQ(read(hwmon, "TC0P"), c.flt);
        EXPECT_EQ(read(sp78, "TC0P"), c.sp78);
    }
    // A fan file that is missing (the device went away) fails, and reads again once it is back.
    EXPECT_EQ(read(sp78, "F0Ac"), kSMCError);
    // The client is not rebuilt after the failure: its key stays listed, and the next read finds
    // the file.
    write("sys/devices/platform/applesmc.768/fan1_input", "1200\n");
    EXPECT_EQ(read(sp78, "F0Ac"), kSMCSuccess);
    std::uint8_t bytes[4];
    std::uint32_t size = 0;
    EXPECT_FALSE(SysfsSmcUserClient::encode(fourCharCode("fpe2"), -1, bytes, size));  // no negative speeds
}

}  // namespace
}  // namespace vantle::platform
