#include "platform/hardware_info_reader.h"

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

const QString kFixtures = QStringLiteral(VANTLE_FIXTURES_DIR "/linux/");

TEST(HardwareInfoReader, CountsCpuLists) {
    struct Case {
        const char* list;
        int count;
    };
    const Case cases[] = {
        {"0-3,8,10-11", 7}, {"0", 1},    {"0-7\n", 8}, {"0-1,3", 3}, {"", 0},   {"3-1", 0},
        {"a", 0},           {"0-", 0},   {"-1", 0},    {"0-2-4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(HardwareInfoReader::countCpuList(c.list), c.count);
    }
}

TEST(HardwareInfoReader, ReadsFixtureMachines) {
    struct Case {
        const char* machine;
        HardwareInfo expected;
    };
    const Case cases[] = {
        // Hybrid: 2 P-cores with two threads each, 4 E-cores; intel_pstate's base_frequency.
        {"intel-laptop",
         {"12th Gen Intel(R) Core(TM) i3-1215U", "Inspiron 14 5420", 6, 8, 4, 1'200'000'000ULL,
          15992344ULL * 1024}},
        // SMT siblings share a core; acpi-cpufreq has only cpuinfo_max_freq.
        {"amd-desktop",
         {"AMD Ryzen 3 3300X 4-Core Processor", "MS-7C56", 4, 8, std::nullopt, 3'800'000'000ULL,
          32791604ULL * 1024}},
        // One core per socket, cpu2 offline; no dmi, no cpufreq.
        {"minimal-vm",
         {"Intel Xeon Processor (Skylake, IBRS)", std::nullopt, 3, 3, std::nullopt, std::nullopt,
          2030948ULL * 1024}},
        {"no-such-machine", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        const HardwareInfo info = HardwareInfoReader::read(kFixtures + c.machine);
        EXPECT_EQ(info.brandString, c.expected.brandString);
        EXPECT_EQ(info.model, c.expected.model);
        EXPECT_EQ(info.physicalCores, c.expected.physicalCores);
        EXPECT_EQ(info.logicalCores, c.expected.logicalCores);
        EXPECT_EQ(info.efficiencyCores, c.expected.efficiencyCores);
        EXPECT_EQ(info.baseClockHz, c.expected.baseClockHz);
        EXPECT_EQ(info.memoryBytes, c.expected.memoryBytes);
    }
}

}  // namespace
}  // namespace vantle::platform
