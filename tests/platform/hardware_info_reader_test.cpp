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
         {"12th Gen Intel(R) Core(TM) i3-1215U", "Inspiron 14 5420", 6, 8, 0, 1'200'000'000ULL,
          "cpufreq base_frequency", 15992344ULL * 1024}},
        // SMT siblings share a core; acpi-cpufreq has only cpuinfo_max_freq.
        {"amd-desktop",
         {"AMD Ryzen 3 3300X 4-Core Processor", "MS-7C56", 4, 8, 0, 3'800'000'000ULL, "cpufreq cpuinfo_max_freq",
          32791604ULL * 1024}},
        // One core per socket, cpu2 offline; no dmi, no cpufreq: the clock the hypervisor tells.
        {"minimal-vm",
         {"Intel Xeon Processor (Skylake, IBRS)", std::nullopt, 3, 3, 0, 2'095'078'000ULL, "/proc/cpuinfo cpu MHz",
          2030948ULL * 1024}},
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
        EXPECT_EQ(info.baseClockSource, c.expected.baseClockSource);
        EXPECT_EQ(info.memoryBytes, c.expected.memoryBytes);
    }
}

// cpufreq's base clock, else its maximum; without cpufreq (a virtual machine,
// an ARM board) the kernel's "cpu MHz", the first processor's, before any
// table of models. kHz × 1000 of 2^64 − 1 wraps: a clock past any CPU's is no
// clock, and the next source is asked.
TEST(HardwareInfoReader, TheClockIsCpufreqsElseCpuinfosCpuMHzNeverPastAnyCpus) {
    struct Case {
        const char* baseFrequency;
        const char* maxFrequency;
        const char* cpuinfo;
        std::optional<std::uint64_t> hz;
        QString source;
    };
    const QString cpuinfo = QStringLiteral("/proc/cpuinfo cpu MHz");
    const char* const vm = "processor\t: 0\ncpu MHz\t\t: 2096.060\n\nprocessor\t: 1\ncpu MHz\t\t: 1800.000\n";
    const Case cases[] = {
        {"18446744073709551615\n", "3800000\n", vm, 3'800'000'000ULL, "cpufreq cpuinfo_max_freq"},
        {"18446744073709551615\n", "18446744073709551615\n", nullptr, std::nullopt, QString()},
        {"20000000\n", nullptr, nullptr, 20'000'000'000ULL, "cpufreq base_frequency"},
        {"20000001\n", nullptr, nullptr, std::nullopt, QString()},
        {"20000001\n", nullptr, vm, 2'096'060'000ULL, cpuinfo},
        {nullptr, nullptr, vm, 2'096'060'000ULL, cpuinfo},
        // An ARM board: BogoMIPS, no clock.
        {nullptr, nullptr, "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\n", std::nullopt, QString()},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: 0.000\n", std::nullopt, QString()},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: fast\n", std::nullopt, QString()},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: nan\n", std::nullopt, QString()},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: 1e300\n", std::nullopt, QString()},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: 20000.000\n", 20'000'000'000ULL, cpuinfo},
        {nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: 20000.001\n", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpuinfo ? c.cpuinfo : c.baseFrequency);
        test::FixtureTree tree;
        const QString cpufreq = QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/");
        if (c.baseFrequency) tree.write(cpufreq + "base_frequency", c.baseFrequency);
        if (c.maxFrequency) tree.write(cpufreq + "cpuinfo_max_freq", c.maxFrequency);
        if (c.cpuinfo) tree.write("proc/cpuinfo", c.cpuinfo);
        const HardwareInfo info = HardwareInfoReader::read(tree.root());
        EXPECT_EQ(info.baseClockHz, c.hz);
        EXPECT_EQ(info.baseClockSource, c.source);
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
