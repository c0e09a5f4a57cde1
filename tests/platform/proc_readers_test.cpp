/*
 * Checks the readers that turn the kernel's text files into figures for processor time, memory,
 * memory pressure, load and uptime. Most parts first feed text straight to a parser, with cut,
 * garbled and oversized input, and then point a reader at a folder laid out like a machine's root,
 * with proc and sys below it. Some readers are used twice, since state kept between reads must not
 * leak into the next result. The last test runs against the real machine and compares with figures
 * got by another way.
 */
#include "platform/cpu_ticks_reader.h"
#include "platform/home_volume_reader.h"
#include "platform/load_average_reader.h"
#include "platform/memory_info_reader.h"
#include "platform/memory_pressure_reader.h"
#include "support/build_paths.h"
#include "support/file_bytes.h"
#include "support/fixture_tree.h"
#include "support/open_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vantle::platform {
namespace {

constexpr std::uint64_t KiB = 1024;
// 2^52 bytes, which is 2^42 KiB: the highest figure the memory tests accept as real.
constexpr std::uint64_t k4PiB = std::uint64_t{1} << 52;

// Reduces the cores to their numbers, so that a gap left by an offline core shows in one
// comparison.
std::vector<int> indices(const std::vector<CoreTicks>& cores) {
    std::vector<int> out;
    for (const CoreTicks& core : cores) out.push_back(core.index);
    return out;
}

using test::writeFile;

// ---- per-core ticks

TEST(CpuTicksReader, ParsesOnlyWholeCoreLines) {
    struct Expected {
        int index;
        std::uint64_t busy;
        std::uint64_t idle;
    };
    // Busy is user, nice, system, irq, softirq and steal; idle is idle and iowait. For cpu0 with
    // the fields 1 to 10 that gives 27 and 9. The kernel already counts guest time in user and
    // nice, so adding the last two fields would count it twice.
    struct Case {
        const char* what;
        std::string_view stat;
        std::vector<Expected> cores;
    };
    // Fields: user nice system idle iowait irq softirq steal guest guest_nice.
    const Case cases[] = {
        {"aggregate line skipped, guest time not counted twice",
         "cpu  10 20 30 40 50 60 70 80 90 100\ncpu0 1 2 3 4 5 6 7 8 9 10\nintr 5 6\nctxt 99\n",
         {{0, 1 + 2 + 3 + 6 + 7 + 8, 4 + 5}}},
        {"old kernel with four fields", "cpu  2 4 6 8\ncpu0 1 2 3 4\ncpu1 1 2 3 4\n", {{0, 6, 4}, {1, 6, 4}}},
        {"truncated last line", "cpu0 1 2 3 4 5 6 7 8\ncpu1 5 6", {{0, 1 + 2 + 3 + 6 + 7 + 8, 4 + 5}}},
        {"garbled line",
         "cpu0 1 1 1 1 0 0 0 0\ncpu1 12 x 3 4 5\ncpux 1 2 3 4\ncpu2 2 2 2 2 0 0 0 0\n",
         {{0, 3, 1}, {2, 6, 2}}},
        {"offline core keeps the others' indices",
         "cpu0 1 0 0 1 0 0 0 0\ncpu3 3 0 0 3 0 0 0 0\n",
         {{0, 1, 1}, {3, 3, 3}}},
        {"counters beyond 32 bits", "cpu0 5000000000 0 0 6000000000 0 0 0 0\n", {{0, 5000000000ULL, 6000000000ULL}}},
        {"nothing", "", {}},
    };
    // The vector is shared by all cases, so each parse also has to clear what the one before it
    // left.
    std::vector<CoreTicks> cores = {{7, 7, 7}};  // stale content must go
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuTicksReader::parse(c.stat, cores);
        // An assertion, because the loop below indexes both lists by the same position.
        ASSERT_EQ(cores.size(), c.cores.size());
        for (size_t i = 0; i < cores.size(); ++i) {
            EXPECT_EQ(cores[i].index, c.cores[i].index);
            EXPECT_EQ(cores[i].busy, c.cores[i].busy);
            EXPECT_EQ(cores[i].idle, c.cores[i].idle);
        }
    }
}

TEST(CpuTicksReader, ReadsFixtureMachines) {
    std::vector<CoreTicks> cores;
    CpuTicksReader laptop(test::linuxFixturesDir() + "/intel-laptop");
    ASSERT_TRUE(laptop.read(cores));
    // The result holds cpu0 to cpu7 without the aggregate line, which would otherwise count all
    // cores once more.
    EXPECT_EQ(indices(cores), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // cpu0 262515 412 91270 2519876 5210 1870 6120 0 0 0
    EXPECT_EQ(cores[0].busy, 262515u + 412 + 91270 + 1870 + 6120);
    EXPECT_EQ(cores[0].idle, 2519876u + 5210);

    // A VM with cpu2 unplugged and steal time.
    CpuTicksReader vm(test::linuxFixturesDir() + "/minimal-vm");
    ASSERT_TRUE(vm.read(cores));
    EXPECT_EQ(indices(cores), (std::vector<int>{0, 1, 3}));
    // cpu3 80342 11 20102 1625310 2045 0 398 4470 0 0
    EXPECT_EQ(cores[2].busy, 80342u + 11 + 20102 + 398 + 4470);
    EXPECT_EQ(cores[2].idle, 1625310u + 2045);

    CpuTicksReader missing(test::linuxFixturesDir() + "/no-such-machine");
    // The vector still holds the VM's cores at this point. A failed read must empty it, or a
    // caller that ignored the result would go on with old figures.
    EXPECT_FALSE(missing.read(cores));
    EXPECT_TRUE(cores.empty());
}

// ---- memory

TEST(MemoryInfoReader, ParsesMeminfo) {
    struct Case {
        const char* what;
        std::string_view meminfo;
        std::optional<MemoryInfo> expected;
    };
    // The expected values stand in the order total, available, wired, compressed, swap total and
    // swap free. In the first case wired is 1 + 2 + 3 + 4 = 10 kB, from Unevictable, SUnreclaim,
    // KernelStack and PageTables; SecPageTables is left out. Without a usable total or available
    // figure there is no result at all, while the others fall back to 0.
    const Case cases[] = {
        {"sums, swap and zswap; Zswapped is not Zswap",
         "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 600 kB\nUnevictable: 1 kB\nSwapTotal: 500 kB\n"
         "SwapFree: 350 kB\nZswap: 7 kB\nZswapped: 70 kB\nSUnreclaim: 2 kB\nKernelStack: 3 kB\n"
         "PageTables: 4 kB\nSecPageTables: 40 kB\n",
         MemoryInfo{1000 * KiB, 600 * KiB, 10 * KiB, 7 * KiB, 500 * KiB, 350 * KiB}},
        {"older kernel: no zswap, wired parts missing",
         "MemTotal: 2000 kB\nMemAvailable: 1500 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n",
         MemoryInfo{2000 * KiB, 1500 * KiB, 0, 0, 0, 0}},
        {"available above total is capped", "MemTotal: 100 kB\nMemAvailable: 150 kB\n",
         MemoryInfo{100 * KiB, 100 * KiB, 0, 0, 0, 0}},
        {"no MemAvailable", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 5 kB\n", std::nullopt},
        {"no MemTotal", "MemFree: 100 kB\nMemAvailable: 600 kB\n", std::nullopt},
        {"truncated before MemAvailable's value", "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable:", std::nullopt},
        {"zero total", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
        {"garbage", "\x01\x02 not meminfo", std::nullopt},
        // Past 4 PiB (2^42 KiB) a figure is no machine's and counts as missing.
        {"every figure at the most a machine can address",
         "MemTotal: 4398046511104 kB\nMemAvailable: 4398046511104 kB\nUnevictable: 4398046511104 kB\n"
         "SwapTotal: 4398046511104 kB\nSwapFree: 4398046511104 kB\nZswap: 4398046511104 kB\n",
         MemoryInfo{k4PiB, k4PiB, k4PiB, k4PiB, k4PiB, k4PiB}},
        {"a total one past it", "MemTotal: 4398046511105 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"a total that wraps to 0 in bytes", "MemTotal: 18014398509481984 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"available near 2^64 kB", "MemTotal: 1000 kB\nMemAvailable: 18446744073709551615 kB\n", std::nullopt},
        {"the other figures near 2^64 kB",
         "MemTotal: 1000 kB\nMemAvailable: 600 kB\nUnevictable: 18446744073709551615 kB\nSUnreclaim: 2 kB\n"
         "SwapTotal: 18446744073709551615 kB\nSwapFree: 18014398509481984 kB\nZswap: 18446744073709551615 kB\n",
         MemoryInfo{1000 * KiB, 600 * KiB, 2 * KiB, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = MemoryInfoReader::parse(c.meminfo);
        // Asserted first because the lines below read both sides. Where no result is expected
        // there is nothing more to compare.
        ASSERT_EQ(info.has_value(), c.expected.has_value());
        if (!info) continue;
        EXPECT_EQ(info->totalBytes, c.expected->totalBytes);
        EXPECT_EQ(info->availableBytes, c.expected->availableBytes);
        EXPECT_EQ(info->wiredBytes, c.expected->wiredBytes);
        EXPECT_EQ(info->compressedBytes, c.expected->compressedBytes);
        EXPECT_EQ(info->swapTotalBytes, c.expected->swapTotalBytes);
        EXPECT_EQ(info->swapFreeBytes, c.expected->swapFreeBytes);
    }
}

TEST(MemoryInfoReader, ZramMemoryInUse) {
    struct Case {
        std::string_view mmStat;
        std::uint64_t bytes;
    };
    // The third column is the one that counts, so a line with only two numbers gives 0.
    // 4503599627370496 is 2^52, the last value accepted; one more byte is treated as missing and
    // not cut down to the limit.
    const Case cases[] = {
        {"    4096       74    12288        0    12288        0        0        0        0\n", 12288},
        {"1363148800 412345678", 0},  // cut short
        {"", 0},
        {"abc def ghi", 0},
        // 4 PiB in use is the most a machine has; a byte more is none.
        {"0 0 4503599627370496 0", k4PiB},
        {"0 0 4503599627370497 0", 0},
        {"0 0 18446744073709551615 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mmStat));
        EXPECT_EQ(MemoryInfoReader::zramMemoryUsed(c.mmStat), c.bytes);
    }
}

TEST(MemoryInfoReader, ReadsFixtureMachines) {
    MemoryInfoReader laptop(test::linuxFixturesDir() + "/intel-laptop");
    const auto info = laptop.read();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->totalBytes, 15992344 * KiB);
    // Used memory is the total less what is available, not less what is free: 15992344 - 9876544 =
    // 6115800 KiB.
    EXPECT_EQ(info->usedBytes(), (15992344 - 9876544) * KiB);
    EXPECT_EQ(info->wiredBytes, (123456 + 266667 + 18432 + 56789) * KiB);
    // Zswap pool plus zram0's mem_used_total.
    EXPECT_EQ(info->compressedBytes, 45678 * KiB + 423624704);
    EXPECT_EQ(info->swapUsedBytes(), (8388604 - 7864316) * KiB);
    // The same reader is asked again, because a sum carried over from the first read would double
    // the zram part.
    EXPECT_EQ(laptop.read()->compressedBytes, info->compressedBytes) << "zram is not added up twice";

    MemoryInfoReader vm(test::linuxFixturesDir() + "/minimal-vm");
    const auto small = vm.read();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->totalBytes, 2030948 * KiB);
    // With no compressed memory reported the figure is a plain 0 and the rest of the result still
    // stands.
    EXPECT_EQ(small->compressedBytes, 0u);
    EXPECT_EQ(small->swapUsedBytes(), 0u);

    EXPECT_FALSE(MemoryInfoReader(test::linuxFixturesDir() + "/no-such-machine").read());
}

// Hundreds of zram devices hold a few files, and every one is still added up.
TEST(MemoryInfoReader, ManyZramDevicesHoldAFewFilesAndAreAllRead) {
    // Well above the 32 files that may stay open, so most devices have to be opened for each read.
    constexpr int kDevices = 100;
    QTemporaryDir root;
    // Makes the folders on the way first. The assertion in it leaves only this helper and not the
    // test, so a file that could not be made would also show in the sums below.
    const auto write = [&root](const QString& path, const QByteArray& bytes) {
        QDir(root.path()).mkpath(QFileInfo(root.path() + '/' + path).path());
        QFile file(root.path() + '/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 500 kB\n");
    for (int device = 0; device < kDevices; ++device) {
        write(QString("sys/block/zram%1/mm_stat").arg(device), "0 0 4096 0 0 0 0 0 0\n");
    }
    MemoryInfoReader reader(root.path());
    const auto info = reader.read();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->compressedBytes, kDevices * 4096u);
    // Both bounds matter: above 0 shows that files are kept open between reads, and at most 32
    // that their number does not grow with the devices. The reader must still be alive here, as it
    // holds them.
    EXPECT_GT(test::openFilesUnder(root.path() + "/sys"), 0);
    EXPECT_LE(test::openFilesUnder(root.path() + "/sys"), 32);
    // The second read goes partly through files still open and partly through files opened anew,
    // and must reach the same 100 * 4096 = 409600 bytes.
    EXPECT_EQ(reader.read()->compressedBytes, kDevices * 4096u);
}

// Compressed pages live in memory: however much the devices claim, never more than all of it.
TEST(MemoryInfoReader, CompressedMemoryIsHeldUnderTheTotal) {
    test::FixtureTree tree;
    // Each zram device claims 4 PiB, which is still accepted for a single device. It is the sum
    // that goes past the total, so the limit has to be applied after adding up and brings it to
    // 1000 KiB.
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 500 kB\nZswap: 600 kB\n");
    tree.write("sys/block/zram0/mm_stat", QByteArray("0 0 ") + QByteArray::number(k4PiB) + " 0 0 0 0 0 0\n");
    tree.write("sys/block/zram1/mm_stat", QByteArray("0 0 ") + QByteArray::number(k4PiB) + " 0 0 0 0 0 0\n");
    const auto info = MemoryInfoReader(tree.root()).read();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->compressedBytes, 1000 * KiB);

    tree.write("sys/block/zram0/mm_stat", "0 0 102400 0 0 0 0 0 0\n");
    tree.write("sys/block/zram1/mm_stat", "0 0 0 0 0 0 0 0 0\n");
    // 600 * 1024 + 102400 = 716800 bytes, below the total of 1024000, so nothing is cut off.
    EXPECT_EQ(MemoryInfoReader(tree.root()).read()->compressedBytes, 600 * KiB + 102400) << "below it, all counts";
}

TEST(MemoryPressureReader, LevelsAroundEachThreshold) {
    struct Case {
        const char* pressure;
        int level;
    };
    // Only avg10 of the "some" line decides: below 10 gives 1, from 10 gives 2 and from 30 gives
    // 4. A 0 means unknown, not calm, and stands for a missing file or line as well as for a value
    // that is negative or no number. The second case has 50.00 in its "full" line and still gives
    // 1.
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 1},
        {"some avg10=9.99 avg60=5.00 avg300=1.00 total=123\nfull avg10=50.00 avg60=0 avg300=0 total=9\n", 1},
        {"some avg10=10.00 avg60=5.00 avg300=1.00 total=123\n", 2},
        {"some avg10=29.99 avg60=5.00 avg300=1.00 total=123\n", 2},
        {"some avg10=30.00 avg60=5.00 avg300=1.00 total=123\n", 4},
        {"some avg10=100.00 avg60=99.00 avg300=90.00 total=123456789\n", 4},
        {"full avg10=50.00 avg60=0.00 avg300=0.00 total=0\n", 0},  // no "some" line
        {"some avg60=50.00 avg300=0.00 total=0\n", 0},
        {"some avg10=abc avg60=0.00\n", 0},
        {"some avg10=nan avg60=0.00\n", 0},
        {"some avg10=-1.00 avg60=0.00\n", 0},
        {"some avg1", 0},  // truncated
        {"", 0},
    };
    // One reader re-reads the same file as it changes, the way the monitor polls it.
    QTemporaryDir root;
    // Made before there is a pressure file, so the reader has to pick it up once it appears.
    MemoryPressureReader reader(root.path());
    EXPECT_EQ(reader.readLevel(), 0) << "no pressure file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressure);
        writeFile(root.filePath("proc/pressure/memory"), c.pressure);
        EXPECT_EQ(reader.readLevel(), c.level);
    }

    EXPECT_EQ(MemoryPressureReader(test::linuxFixturesDir() + "/intel-laptop").readLevel(), 2);
    EXPECT_EQ(MemoryPressureReader(test::linuxFixturesDir() + "/minimal-vm").readLevel(), 0);
}

// ---- load averages and uptime

TEST(LoadAverageReader, ParsesOrRefuses) {
    const auto averages = LoadAverageReader::parseLoadAverages("0.52 0.58 0.59 2/1021 33211\n");
    ASSERT_TRUE(averages);
    EXPECT_DOUBLE_EQ((*averages)[0], 0.52);
    EXPECT_DOUBLE_EQ((*averages)[1], 0.58);
    EXPECT_DOUBLE_EQ((*averages)[2], 0.59);
    // All three averages must be on the first line. The third case has enough numbers, but a
    // newline comes before the last one.
    for (std::string_view bad : {"", "0.52 0.58", "0.52 0.58\n0.59", "0.52 zero 0.59 1/1 1"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(LoadAverageReader::parseLoadAverages(bad));
    }

    const auto uptime = LoadAverageReader::parseUptime("350735.47 234388.90\n");
    ASSERT_TRUE(uptime);
    EXPECT_DOUBLE_EQ(*uptime, 350735.47);
    for (std::string_view bad : {"", "\n", "up 3 days"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(LoadAverageReader::parseUptime(bad));
    }
}

// A number no kernel writes there is unknown (NaN), never shown as read: the
// others of the file still count.
TEST(LoadAverageReader, ImplausibleNumbersAreUnknown) {
    // Unlike the bad input above, these lines still give a result: a number that can be read but
    // can't be true becomes NaN in its own place, and its neighbours keep theirs.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    struct LoadCase {
        std::string_view loadavg;
        std::array<double, 3> averages;
    };
    const LoadCase loads[] = {
        {"1e308 0.5 1e308 1/1 1", {unknown, 0.5, unknown}},
        {"-0.5 0.5 0.5", {unknown, 0.5, 0.5}},
        {"inf 1 1", {unknown, 1, 1}},
        {"nan 0.1 0.2", {unknown, 0.1, 0.2}},
        // As many tasks as a kernel has ids, and one more.
        {"4194304.00 4194304.01 0.00 1/1 1", {4194304, unknown, 0}},
    };
    // NaN is not equal to itself, so a plain comparison would fail just where NaN is expected.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const LoadCase& c : loads) {
        SCOPED_TRACE(std::string(c.loadavg));
        const auto averages = LoadAverageReader::parseLoadAverages(c.loadavg);
        ASSERT_TRUE(averages);
        for (size_t i = 0; i < 3; ++i) EXPECT_PRED2(same, (*averages)[i], c.averages[i]) << i;
    }

    struct UptimeCase {
        std::string_view uptime;
        double seconds;
    };
    // 100 years of 365.25 days with 86400 seconds each make 3155760000. The limit itself is
    // accepted and a hundredth of a second more is not.
    const UptimeCase uptimes[] = {
        {"1e300 1.00", unknown},
        {"-1.0 0.0", unknown},
        {"nan 1", unknown},
        // A century to the second, and a hundredth past it.
        {"3155760000.00 0.00", 3155760000.0},
        {"3155760000.01 0.00", unknown},
    };
    for (const UptimeCase& c : uptimes) {
        SCOPED_TRACE(std::string(c.uptime));
        const auto seconds = LoadAverageReader::parseUptime(c.uptime);
        // The result must be present even when it is NaN, which keeps an implausible uptime apart
        // from one that could not be read.
        ASSERT_TRUE(seconds);
        EXPECT_PRED2(same, *seconds, c.seconds);
    }
}

TEST(LoadAverageReader, ReadsFixtureMachines) {
    LoadAverageReader laptop(test::linuxFixturesDir() + "/intel-laptop");
    const auto averages = laptop.readLoadAverages();
    ASSERT_TRUE(averages);
    EXPECT_DOUBLE_EQ((*averages)[0], 1.25);
    EXPECT_DOUBLE_EQ((*averages)[2], 0.76);
    // -1 stands in for a missing result, so a failed read shows as a wrong number and does not
    // dereference an empty optional.
    EXPECT_DOUBLE_EQ(laptop.readUptimeSeconds().value_or(-1), 86523.41);
    EXPECT_DOUBLE_EQ(LoadAverageReader(test::linuxFixturesDir() + "/minimal-vm").readUptimeSeconds().value_or(-1),
                     3600.52);

    LoadAverageReader missing(test::linuxFixturesDir() + "/no-such-machine");
    EXPECT_FALSE(missing.readLoadAverages());
    EXPECT_FALSE(missing.readUptimeSeconds());
}

// ---- this machine

std::uint64_t memTotalKiB() {
    // Reads the total with a stream and without the reader's own parser, so that the comparison
    // below does not check the parser against itself.
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kib = 0;
    while (meminfo >> name >> kib) {
        if (name == "MemTotal:") return kib;
        // Skips the rest of the line, which is the unit or, on lines that count things, nothing
        // but the newline. Without it "kB" would be taken for the next name and the loop would end
        // after the first line.
        meminfo.ignore(1 << 10, '\n');
    }
    return 0;
}

TEST(LiveSystem, ReadersAgreeWithThisMachine) {
    std::vector<CoreTicks> cores;
    // Made without a root, the readers look at the real /proc and /sys.
    ASSERT_TRUE(CpuTicksReader().read(cores));
    // /proc/stat has a line for each core that is online, so the count to match is that of the
    // online cores and not of those configured.
    EXPECT_EQ(static_cast<long>(cores.size()), ::sysconf(_SC_NPROCESSORS_ONLN));

    const auto memory = MemoryInfoReader().read();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->totalBytes, memTotalKiB() * KiB);

    LoadAverageReader load;
    const auto averages = load.readLoadAverages();
    ASSERT_TRUE(averages);
    // Checked for being finite because an implausible average comes back as NaN inside a result
    // that is present.
    for (double average : *averages) EXPECT_TRUE(std::isfinite(average) && average >= 0) << average;
    const auto uptime = load.readUptimeSeconds();
    ASSERT_TRUE(uptime);
    EXPECT_GT(*uptime, 0);

    const auto volume = HomeVolumeReader().read(QDir::homePath());
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->availableBytes, 0u);
    // Available space is checked against the total and not for an exact value, since other
    // programs may write to the volume while the test runs.
    EXPECT_GE(volume->totalBytes, volume->availableBytes);
}

}  // namespace
}  // namespace vantle::platform
