/*
 * Checks how temperatures and throttle counters become one ThermalState. The first test hands
 * zones straight to classify(), with no files; the others let a ThermalStateReader read a tree
 * laid out like the sysfs of a Linux machine, either a ready-made fixture or one written by the
 * ThermalTree class. A reader carries state from one read() to the next, since growth of a counter
 * is measured against the read before, so the order of writes and reads within a test is part of
 * what it checks.
 */
#include "platform/thermal_state_reader.h"

#include "support/build_paths.h"
#include "support/fixture_tree.h"
#include "support/open_files.h"

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

TEST(ThermalStateReader, ZonesAgainstTheirTrips) {
    using Zone = ThermalStateReader::Zone;
    // The two lists show which trip sets the state: laptop has a passive and a hot trip below its
    // critical one, while criticalOnly leaves just the critical temperature to measure from, since
    // an active trip does not count.
    const std::vector<ThermalStateReader::TripPoint> laptop = {{"critical", 105}, {"hot", 100}, {"passive", 95}};
    const std::vector<ThermalStateReader::TripPoint> criticalOnly = {{"critical", 100}, {"active", 50}};
    struct Case {
        const char* name;
        std::vector<Zone> zones;
        bool throttled;
        ThermalState state;
    };
    // Several rows sit right on a boundary. With critical at 100 and no other trip that counts,
    // 74.9 is Nominal, 75 is Fair and 85 is Serious; with critical at 105, 99.9 is Serious and 100
    // is Critical. Moving the 25 or the 5 degree margin by a degree fails a row.
    const Case cases[] = {
        {"nothing readable", {}, false, ThermalState::Nominal},
        {"cool", {{60, laptop}}, false, ThermalState::Nominal},
        {"near passive", {{85, laptop}}, false, ThermalState::Fair},
        {"at passive", {{95, laptop}}, false, ThermalState::Serious},
        {"at hot", {{100, laptop}}, false, ThermalState::Critical},
        {"near critical", {{100, {{"critical", 105}}}}, false, ThermalState::Critical},
        {"just short of near critical", {{99.9, {{"critical", 105}}}}, false, ThermalState::Serious},
        {"critical trip only: fair", {{75, criticalOnly}}, false, ThermalState::Fair},
        {"critical trip only: serious", {{85, criticalOnly}}, false, ThermalState::Serious},
        {"critical trip only: cool", {{74.9, criticalOnly}}, false, ThermalState::Nominal},
        {"an active trip (a fan level) is no alarm", {{60, {{"active", 50}}}}, false, ThermalState::Nominal},
        {"no trips at all", {{99, {}}}, false, ThermalState::Nominal},
        {"throttling", {{60, laptop}}, true, ThermalState::Serious},
        {"the worst zone counts", {{60, laptop}, {96, laptop}, {86, laptop}}, false, ThermalState::Serious},
        {"absurd readings", {{255, laptop}, {-273, laptop}}, false, ThermalState::Nominal},
        {"switched-off trips", {{60, {{"passive", 0}, {"critical", -1}}}}, false, ThermalState::Nominal},
    };
    for (const Case& c : cases) EXPECT_EQ(ThermalStateReader::classify(c.zones, c.throttled), c.state) << c.name;
}

TEST(ThermalStateReader, FixtureMachinesAreCool) {
    for (const char* machine : {"intel-laptop", "amd-desktop", "applesmc-machine", "minimal-vm"}) {
        ThermalStateReader reader(test::linuxFixturesDir() + "/" + machine);
        // Read twice because the first read only sets the baseline for throttle counters; the
        // second compares with it, and files that have not changed must not look like growth.
        EXPECT_EQ(reader.read(), ThermalState::Nominal) << machine;
        EXPECT_EQ(reader.read(), ThermalState::Nominal) << machine;
    }
}

class ThermalTree : public ::testing::Test {
protected:
    QString root() const { return m_tree.root(); }
    void write(const QString& relative, const QByteArray& content) { m_tree.write(relative, content); }
    // Sets the counters of two cores and of the package they share. The garbage given to cpu2 is a
    // trap: a reader that took it in would meet an unreadable counter at each read and keep
    // starting a new baseline instead of reporting Serious.
    void setCounters(const char* core0, const char* core1, const char* package) {
        write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", core0);
        write("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", core1);
        write("sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", package);
        // cpu2 is cpu0's sibling thread: its counters are the same and are not read.
        write("sys/devices/system/cpu/cpu2/thermal_throttle/core_throttle_count", "garbage");
    }

private:
    test::FixtureTree m_tree;
};

TEST_F(ThermalTree, ThrottleCountersThatGrowMeanSerious) {
    // The topology is what marks siblings: cpu0 and cpu2 are both core 0 of package 0, cpu1 is
    // core 1 of the same package.
    for (int cpu : {0, 1, 2}) {
        write(QString("sys/devices/system/cpu/cpu%1/topology/physical_package_id").arg(cpu), "0\n");
        write(QString("sys/devices/system/cpu/cpu%1/topology/core_id").arg(cpu), cpu == 1 ? "1\n" : "0\n");
    }
    setCounters("3\n", "0\n", "12\n");
    ThermalStateReader reader(root());
    EXPECT_EQ(reader.read(), ThermalState::Nominal);  // the first read is the baseline
    setCounters("4\n", "0\n", "12\n");
    EXPECT_EQ(reader.read(), ThermalState::Serious);
    EXPECT_EQ(reader.read(), ThermalState::Nominal);  // no further growth
    // A counter that cannot be read starts a new baseline rather than a false alarm.
    setCounters("", "0\n", "12\n");
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    // Going from unreadable to 4 would be growth if the empty file had counted as 0.
    setCounters("4\n", "0\n", "12\n");
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    // Only the package counter moves, from 12 to 13, so its growth counts without any core's.
    setCounters("4\n", "0\n", "13\n");
    EXPECT_EQ(reader.read(), ThermalState::Serious);
}

TEST_F(ThermalTree, ZonesAreReadEveryTimeAndBadOnesLeftOut) {
    write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
    write("sys/class/thermal/thermal_zone0/temp", "40000\n");
    write("sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "90000\n");
    write("sys/class/thermal/thermal_zone1/type", "x86_pkg_temp\n");  // no trip points
    write("sys/class/thermal/thermal_zone1/temp", "99000\n");
    write("sys/class/thermal/thermal_zone2/type", "broken\n");
    write("sys/class/thermal/thermal_zone2/temp", "255000\n");
    write("sys/class/thermal/thermal_zone2/trip_point_0_type", "critical\n");
    write("sys/class/thermal/thermal_zone2/trip_point_0_temp", "100000\n");
    ThermalStateReader reader(root());
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    // 81 is 9 degrees below the passive trip at 90, near enough for Fair. Zone1 at 99 without
    // trips and zone2 at 255 must add nothing.
    write("sys/class/thermal/thermal_zone0/temp", "81000\n");
    EXPECT_EQ(reader.read(), ThermalState::Fair);
    // An empty temp takes the zone out of this read; if the 81 from before were kept, the state
    // would stay Fair.
    write("sys/class/thermal/thermal_zone0/temp", "");
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    write("sys/class/thermal/thermal_zone0/temp", "90000\n");
    write("sys/class/thermal/thermal_zone2/temp", "-273000\n");
    EXPECT_EQ(reader.read(), ThermalState::Serious);
}

// A thousand zones no longer take a thousand files: a few stay open, the rest
// are opened when due, and a hot one among those still counts.
TEST_F(ThermalTree, ManyZonesHoldAFewFilesAndAreAllRead) {
    // Each zone has three files, so 600 in all, against the 32 that may stay open.
    constexpr int kZones = 200;
    for (int zone = 0; zone < kZones; ++zone) {
        const QString dir = QString("sys/class/thermal/thermal_zone%1/").arg(zone);
        write(dir + "temp", "40000\n");
        write(dir + "trip_point_0_type", "critical\n");
        write(dir + "trip_point_0_temp", "100000\n");
    }
    ThermalStateReader reader(root());
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    const int open = test::openFilesUnder(root());
    EXPECT_GT(open, 0);
    EXPECT_LE(open, 32);
    // The zone heated is the last one written, 1 degree short of its critical trip, so a reader
    // that settled for the first few would still say Nominal.
    write(QString("sys/class/thermal/thermal_zone%1/temp").arg(kZones - 1), "99000\n");
    EXPECT_EQ(reader.read(), ThermalState::Critical);
    write(QString("sys/class/thermal/thermal_zone%1/temp").arg(kZones - 1), "40000\n");
    EXPECT_EQ(reader.read(), ThermalState::Nominal);
    EXPECT_LE(test::openFilesUnder(root()), 32);
}

}  // namespace
}  // namespace vantle::platform
