#include "platform/hardware_info_reader.h"

#include "support/build_paths.h"
#include "support/fixture_tree.h"

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

TEST(HardwareInfoReader, ParsesCpuLists) {
    // clang-format off
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"0-3,8,10-11", {0, 1, 2, 3, 8, 10, 11}}, {"0", {0}}, {"0-2\n", {0, 1, 2}}, {"0-1,3", {0, 1, 3}},
        {"", {}}, {"3-1", {}}, {"a", {}}, {"0-", {}}, {"-1", {}}, {"0-2-4", {}},
        {"0-2147483647", {}},  // absurd: no list rather than a huge one
    };
    // clang-format on
    for (const auto& [list, cpus] : cases) EXPECT_EQ(HardwareInfoReader::parseCpuList(list), cpus) << list;
    // Every range plausible, but together more CPUs than any kernel counts: a
    // strange file of a few kilobytes must not become a long walk.
    QStringList ranges;
    for (int i = 0; i < 500; ++i) ranges << QStringLiteral("0-65535");
    EXPECT_TRUE(HardwareInfoReader::parseCpuList(ranges.join(',')).empty());
    EXPECT_EQ(HardwareInfoReader::parseCpuList(QStringLiteral("0-65534")).size(), 65535u);
}

TEST(HardwareInfoReader, ReadsFixtureMachines) {
    struct Case {
        const char* machine;
        HardwareInfo expected;
    };
    const Case cases[] = {
        // Hybrid: 2 P-cores with two threads each (cpus 0-3), then 4 E-cores (cpus 4-7), so
        // no efficiency core leads the list; intel_pstate's base_frequency.
        {"intel-laptop",
         {"12th Gen Intel(R) Core(TM) i3-1215U", "Inspiron 14 5420", 6, 8, 0, 1'200'000'000ULL, "base_frequency",
          15992344ULL * 1024}},
        // SMT siblings share a core; acpi-cpufreq has only cpuinfo_max_freq.
        {"amd-desktop",
         {"AMD Ryzen 3 3300X 4-Core Processor", "MS-7C56", 4, 8, 0, 3'800'000'000ULL, "cpuinfo_max_freq",
          32791604ULL * 1024}},
        // One core per socket, cpu2 offline; no dmi, no cpufreq.
        {"minimal-vm",
         {"Intel Xeon Processor (Skylake, IBRS)", std::nullopt, 3, 3, 0, std::nullopt, QString(), 2030948ULL * 1024}},
        {"no-such-machine", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        const HardwareInfo info = HardwareInfoReader::read(test::linuxFixturesDir() + "/" + c.machine);
        EXPECT_EQ(info.brandString, c.expected.brandString);
        EXPECT_EQ(info.model, c.expected.model);
        EXPECT_EQ(info.physicalCores, c.expected.physicalCores);
        EXPECT_EQ(info.logicalCores, c.expected.logicalCores);
        EXPECT_EQ(info.leadingEfficiencyCores, c.expected.leadingEfficiencyCores);
        EXPECT_EQ(info.baseClockHz, c.expected.baseClockHz);
        EXPECT_EQ(info.baseClockFile, c.expected.baseClockFile);
        EXPECT_EQ(info.memoryBytes, c.expected.memoryBytes);
    }
}

// kHz × 1000 of 2^64 − 1 wraps: a clock past any CPU's is no clock, and the next file is asked.
TEST(HardwareInfoReader, AClockPastAnyCpusIsNoClock) {
    struct Case {
        const char* baseFrequency;
        const char* maxFrequency;
        std::optional<std::uint64_t> hz;
        QString file;
    };
    const Case cases[] = {
        {"18446744073709551615\n", "3800000\n", 3'800'000'000ULL, "cpuinfo_max_freq"},
        {"18446744073709551615\n", "18446744073709551615\n", std::nullopt, QString()},
        {"20000000\n", nullptr, 20'000'000'000ULL, "base_frequency"},
        {"20000001\n", nullptr, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseFrequency);
        test::FixtureTree tree;
        tree.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", c.baseFrequency);
        if (c.maxFrequency) tree.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", c.maxFrequency);
        const HardwareInfo info = HardwareInfoReader::read(tree.root());
        EXPECT_EQ(info.baseClockHz, c.hz);
        EXPECT_EQ(info.baseClockFile, c.file);
    }
}

TEST(HardwareInfoReader, EfficiencyCoresCountOnlyWhenTheyLeadTheCoreList) {
    const std::pair<const char*, int> cases[] = {{"0-3\n", 4}, {"0-1,4-5", 2}, {"1-3", 0}, {"garbled", 0}};
    for (const auto& [atoms, leading] : cases) {
        test::FixtureTree tree;
        tree.write("sys/devices/cpu_atom/cpus", atoms);
        EXPECT_EQ(HardwareInfoReader::read(tree.root()).leadingEfficiencyCores, leading) << atoms;
    }
}

}  // namespace
}  // namespace vantle::platform
