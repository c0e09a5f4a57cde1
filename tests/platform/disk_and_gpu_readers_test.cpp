/*
 * Checks the disk counter and GPU load readers against small trees laid out like a Linux root, so
 * the figures don't depend on the machine running the tests. Some trees are recorded machines read
 * as they stand, others are changed between reads to show what a reader kept alive does about it.
 * The disk tests pass one vector to several reads in a row, so they also show that a read replaces
 * what the last one left there.
 */
#include "platform/block_device_stats_reader.h"
#include "platform/gpu_busy_reader.h"

#include "support/build_paths.h"
#include "support/fixture_tree.h"
#include "support/open_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantle::platform {
namespace {

// Keeps the order of the list, so comparing the result also checks how the reader sorts its disks.
std::vector<std::string> names(const std::vector<BlockDeviceCounters>& disks) {
    std::vector<std::string> out;
    for (const auto& disk : disks) out.push_back(disk.name);
    return out;
}

TEST(BlockDeviceStatsReader, CountsWholeDisksOnlyInBytes) {
    struct Case {
        const char* machine;
        std::vector<std::string> disks;
    };
    const Case cases[] = {
        {"intel-laptop", {"nvme0n1", "sda"}},        // not loop0, zram0 or the dm-0 mapping
        {"amd-desktop", {"nvme0n1", "sda", "sdb"}},  // not the md0 array over sda and sdb, not ram0
        {"minimal-vm", {"vda"}},
    };
    for (const Case& c : cases) {
        BlockDeviceStatsReader reader(test::linuxFixturesDir() + "/" + c.machine);
        std::vector<BlockDeviceCounters> disks;
        ASSERT_TRUE(reader.read(disks)) << c.machine;
        EXPECT_EQ(names(disks), c.disks) << c.machine;
    }
    BlockDeviceStatsReader laptop(test::linuxFixturesDir() + "/intel-laptop");
    std::vector<BlockDeviceCounters> disks;
    laptop.read(disks);
    // Index 0 is nvme0n1, as the case above lists it first. The counters are in sectors of 512
    // bytes: 11206958 of them make 5,737,962,496 bytes.
    EXPECT_EQ(disks[0].readBytes, 11206958ull * 512);
    EXPECT_EQ(disks[0].writtenBytes, 23104866ull * 512);

    // The vector still holds the laptop's two disks here, so finding it empty proves that a failed
    // read clears it.
    BlockDeviceStatsReader nothing(test::linuxFixturesDir() + "/no-such-machine");
    EXPECT_FALSE(nothing.read(disks));
    EXPECT_TRUE(disks.empty());
}

TEST(BlockDeviceStatsReader, ParsesOldAndNewStatLayoutsAndRejectsShortOnes) {
    // The third number is sectors read and the seventh sectors written: 2000 gives 1,024,000 bytes
    // and 4000 gives 2,048,000. The leading blanks must not shift the count of fields.
    const auto full = BlockDeviceStatsReader::parseStat("  100 0 2000 0 50 0 4000 0 0 0 0 0 0 0 0 0 0\n");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->readBytes, 2000u * 512);
    EXPECT_EQ(full->writtenBytes, 4000u * 512);
    // Kernels before 4.18 have 11 fields.
    EXPECT_TRUE(BlockDeviceStatsReader::parseStat("1 0 8 0 1 0 16 0 0 0 0\n"));
    // Six fields end just before the sectors written, so there is no result rather than one with a
    // zero in it.
    EXPECT_FALSE(BlockDeviceStatsReader::parseStat("1 0 8 0 1 0\n"));
    EXPECT_FALSE(BlockDeviceStatsReader::parseStat("1 0 x 0 1 0 16 0 0 0 0\n"));
    EXPECT_FALSE(BlockDeviceStatsReader::parseStat(""));
}

TEST(BlockDeviceStatsReader, FollowsDisksThatComeAndGo) {
    test::FixtureTree tree("linux/minimal-vm");
    BlockDeviceStatsReader reader(tree.root());
    std::vector<BlockDeviceCounters> disks;
    reader.read(disks);
    EXPECT_EQ(names(disks), std::vector<std::string>({"vda"}));

    // The same reader has to notice the new folder. By name sdb comes before vda, which puts it at
    // index 0, with 64 sectors or 32,768 bytes.
    tree.write("sys/block/sdb/stat", "10 0 64 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    reader.read(disks);
    EXPECT_EQ(names(disks), std::vector<std::string>({"sdb", "vda"}));
    EXPECT_EQ(disks[0].readBytes, 64u * 512);

    tree.remove("sys/block/vda");
    reader.read(disks);
    EXPECT_EQ(names(disks), std::vector<std::string>({"sdb"}));
    // The folder is still there, but its text no longer parses; the earlier count must not be
    // shown in its place.
    tree.write("sys/block/sdb/stat", "garbled\n");
    reader.read(disks);
    EXPECT_TRUE(disks.empty()) << "an unreadable disk is left out";
}

// A storage server's 1,500 disks: a few files stay open, every disk is read,
// and those opened when due see each new count.
TEST(BlockDeviceStatsReader, ReadsEveryDiskWithAFewFilesOpen) {
    // Far more disks than the 32 open files allowed below, so the reader can't pass by keeping one
    // open for each.
    constexpr int kDisks = 300;
    test::FixtureTree tree;
    const auto setDisk = [&](int i, unsigned long long sectorsRead) {
        tree.write(QString("sys/block/sd%1/stat").arg(i),
                   QString("1 0 %1 0 1 0 %2 0 0 0 0\n").arg(sectorsRead).arg(i).toUtf8());
    };
    // Disk i has 2i sectors read and i written, so a swapped field or a neighbour's file shows up:
    // sd7 must give 14 and 7 sectors.
    for (int i = 0; i < kDisks; ++i) setDisk(i, 2ull * i);
    BlockDeviceStatsReader reader(tree.root());
    std::vector<BlockDeviceCounters> disks;
    ASSERT_TRUE(reader.read(disks));
    ASSERT_EQ(disks.size(), static_cast<size_t>(kDisks));
    for (const BlockDeviceCounters& disk : disks) {
        // The number comes from the name because the list is in name order, where sd10 stands
        // before sd2.
        const int i = std::stoi(disk.name.substr(2));
        EXPECT_EQ(disk.readBytes, 2ull * i * 512) << disk.name;
        EXPECT_EQ(disk.writtenBytes, static_cast<std::uint64_t>(i) * 512) << disk.name;
    }
    const int open = test::openFilesUnder(tree.root());
    EXPECT_GT(open, 0) << "the first ones stay open";
    EXPECT_LE(open, 32);

    // Name order puts sd99 past the kept ones.
    setDisk(99, 7);
    // The first read saw 198 sectors for sd99. Getting 7 now proves that a file which isn't kept
    // open is read afresh, and the limit has to hold after this read too.
    ASSERT_TRUE(reader.read(disks));
    const auto late = std::find_if(disks.begin(), disks.end(), [](const auto& d) { return d.name == "sd99"; });
    ASSERT_NE(late, disks.end());
    EXPECT_EQ(late->readBytes, 7u * 512);
    EXPECT_LE(test::openFilesUnder(tree.root()), 32);
}

TEST(BlockDeviceStatsReader, TellsWholeDisksFromVirtualDevices) {
    for (const char* name : {"sda", "nvme0n1", "vda", "mmcblk0", "xvda", "sr0"}) {
        EXPECT_TRUE(BlockDeviceStatsReader::isWholeDisk(name)) << name;
    }
    for (const char* name : {"loop0", "ram15", "zram0", "dm-3", "md127", ""}) {
        EXPECT_FALSE(BlockDeviceStatsReader::isWholeDisk(name)) << name;
    }
}

TEST(GpuBusyReader, GivesOneStatisticsDictionaryPerCard) {
    GpuBusyReader desktop(test::linuxFixturesDir() + "/amd-desktop");
    const auto cards = desktop.read();
    ASSERT_EQ(cards.size(), 2u) << "connectors and render nodes are not cards";
    EXPECT_EQ(cards[0].value("Device Utilization %").toDouble(), 37.0);
    EXPECT_EQ(cards[1].value("Device Utilization %").toDouble(), 63.0);

    EXPECT_TRUE(GpuBusyReader(test::linuxFixturesDir() + "/intel-laptop").read().empty()) << "no driver reports it";

    test::FixtureTree tree("linux/amd-desktop");
    // A card whose figure can't be parsed keeps its place as an empty dictionary, so the count
    // stays two and the indexes still match the cards.
    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "busy\n");
    const auto garbled = GpuBusyReader(tree.root()).read();
    ASSERT_EQ(garbled.size(), 2u);
    EXPECT_TRUE(garbled[1].isEmpty());

    for (const char* name : {"card0", "card12"}) EXPECT_TRUE(GpuBusyReader::isCard(name)) << name;
    for (const char* name : {"card", "card0-DP-1", "renderD128", "version", "cardX"}) {
        EXPECT_FALSE(GpuBusyReader::isCard(name)) << name;
    }
}

}  // namespace
}  // namespace vantle::platform
