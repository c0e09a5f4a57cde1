/*
 * Checks how growing byte counters become read and write rates, and which passes publish them.
 * Each pass compares every disk with its own counters from the pass before, sums the differences
 * over the elapsed time and hands the result to the main thread. The tests rewrite stat files
 * between passes and supply the clock themselves through sampleAt, so minutes of sampling need no
 * waiting. The first pass can only take a baseline, which is why the tests begin with one at 0 s.
 */
#include "sampling/disk_activity_monitor.h"
#include "sampling/monitor_activity.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/fixture_tree.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Clock = DiskActivityMonitor::Clock;

// Rates are in units of 2^20 bytes per second, while the 256 GB/s limit is decimal, so the limit
// reads as 244140.625 MB/s.
constexpr quint64 kMB = 1024 * 1024;

class DiskActivityPass : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        MonitorActivity::setIsUIVisible(true);
        // The fixture's own disks would add to the sums, so they go and one disk with zeroed
        // counters is left.
        tree.remove("sys/block");
        setDisk("nvme0n1", 0, 0);
    }
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        DefaultsSandbox::TearDown();
    }
    // Byte counts as the kernel keeps them: 512-byte sectors in fields 3 and 7.
    void setDisk(const QString& name, quint64 readBytes, quint64 writtenBytes) {
        tree.write(
            "sys/block/" + name + "/stat",
            QString("100 0 %1 0 100 0 %2 0 0 0 0 0 0 0 0 0 0\n").arg(readBytes / 512).arg(writtenBytes / 512).toUtf8());
    }
    // Runs one sample on the monitor's queue at a chosen time and waits for it. The rates reach
    // the main thread separately, so without the drain a test would still read the old ones.
    void pass(DiskActivityMonitor& monitor, Clock::duration at) {
        monitor.queue().sync([&] { monitor.sampleAt(t0 + at); });
        test::drainMainThread();
    }

    test::FixtureTree tree{"linux/intel-laptop"};
    const Clock::time_point t0 = Clock::now();
};

TEST_F(DiskActivityPass, TheFirstPassOnlyTakesTheBaseline) {
    DiskActivityMonitor monitor(tree.root());
    monitor.applyVisibilityToHistories();
    QSignalSpy changed(&monitor, &DiskActivityMonitor::snapshotChanged);
    pass(monitor, 0s);
    EXPECT_EQ(changed.count(), 0);

    setDisk("nvme0n1", 2 * kMB, 0);
    pass(monitor, 1s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 2.0);
    EXPECT_EQ(monitor.writeMBps(), 0.0);
    EXPECT_EQ(monitor.activityHistory(), QList<double>({2.0}));
}

// Whoever shows the rates hears of them when either moved, never for a pass
// at the same rates, and reads both new ones when told; the history takes
// every pass.
TEST_F(DiskActivityPass, TellsOnlyWhenARateMovedAndOnceTheSnapshotHoldsBoth) {
    DiskActivityMonitor monitor(tree.root());
    monitor.applyVisibilityToHistories();
    std::vector<std::pair<double, double>> told;
    // The lambda reads both rates at the moment of the signal. A signal sent between the two
    // updates would record a pair such as {1, 0}.
    QObject::connect(&monitor, &DiskActivityMonitor::snapshotChanged,
                     [&] { told.emplace_back(monitor.readMBps(), monitor.writeMBps()); });
    pass(monitor, 0s);
    setDisk("nvme0n1", 1 * kMB, 2 * kMB);
    pass(monitor, 1s);
    setDisk("nvme0n1", 2 * kMB, 4 * kMB);
    pass(monitor, 2s);
    EXPECT_EQ(told, (std::vector<std::pair<double, double>>{{1, 2}})) << "the same rates again";
    setDisk("nvme0n1", 3 * kMB, 7 * kMB);
    pass(monitor, 3s);
    EXPECT_EQ(told, (std::vector<std::pair<double, double>>{{1, 2}, {1, 3}})) << "only the write rate moved";
    // The history holds read plus write: 1 + 2, 1 + 2 again for the pass that announced nothing,
    // then 1 + 3.
    EXPECT_EQ(monitor.activityHistory(), QList<double>({3.0, 3.0, 4.0}));
}

TEST_F(DiskActivityPass, SumsTheDisksAndTakesEachAgainstItself) {
    setDisk("sda", 0, 0);
    DiskActivityMonitor monitor(tree.root());
    pass(monitor, 0s);
    setDisk("nvme0n1", 1 * kMB, 4 * kMB);
    setDisk("sda", 3 * kMB, 0);
    // Two seconds have passed, so 1 + 3 MB read and 4 MB written both come to 2 MB/s.
    pass(monitor, 2s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 2.0);
    EXPECT_DOUBLE_EQ(monitor.writeMBps(), 2.0);

    // A drive plugged in with 500 GB already read adds nothing at once.
    setDisk("sdb", 500'000 * kMB, 0);
    setDisk("nvme0n1", 2 * kMB, 4 * kMB);
    pass(monitor, 3s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 1.0);
    setDisk("sdb", 500'000 * kMB + 2 * kMB, 0);
    pass(monitor, 4s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 2.0) << "from its own baseline on";

    // One drive's counter restarts (pulled and plugged back): it counts 0, the others still count.
    setDisk("sdb", 1 * kMB, 0);
    setDisk("nvme0n1", 3 * kMB, 4 * kMB);
    pass(monitor, 5s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 1.0);
    tree.remove("sys/block/sdb");
    setDisk("nvme0n1", 4 * kMB, 4 * kMB);
    pass(monitor, 6s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 1.0) << "a removed drive takes nothing away";
}

// A counter swapped or rewritten under us (a jump of 2^52 bytes gave
// "2198691684055.3 MB/s") is only that disk's new baseline: nothing past
// 256 GB/s, twice the widest link a disk sits on, is a rate.
TEST_F(DiskActivityPass, ACounterThatJumpsPastAnyDiskStartsANewBaseline) {
    setDisk("sda", 0, 0);
    DiskActivityMonitor monitor(tree.root());
    pass(monitor, 0s);
    // Read and write counters are judged separately: this read jump is dropped while the 2 MB
    // written in the same pass still count.
    setDisk("nvme0n1", quint64{1} << 52, 2 * kMB);
    setDisk("sda", 1 * kMB, 0);
    pass(monitor, 1s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 1.0) << "only the other disk's";
    EXPECT_DOUBLE_EQ(monitor.writeMBps(), 2.0) << "the write counter moved as a disk can";
    setDisk("nvme0n1", (quint64{1} << 52) + 3 * kMB, 2 * kMB);
    pass(monitor, 2s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 3.0) << "from the new baseline";

    // 256 GB in a second is a rate; one sector more is not.
    setDisk("nvme0n1", (quint64{1} << 52) + 3 * kMB + 256'000'000'000, 2 * kMB);
    pass(monitor, 3s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 256e9 / kMB);
    // The step from the last pass is 256,000,000,512 bytes, one sector over the limit. The limit
    // itself is still allowed, as the pass before shows.
    setDisk("nvme0n1", (quint64{1} << 52) + 3 * kMB + 512'000'000'512, 2 * kMB);
    pass(monitor, 4s);
    EXPECT_EQ(monitor.readMBps(), 0.0);
}

// Both ends of the range are excluded. A pass outside it still moves the baseline, so a long sleep
// or two passes in quick succession cannot distort the next rate.
TEST_F(DiskActivityPass, OnlyIntervalsBetweenTwoTenthsAndThirtySecondsPublish) {
    DiskActivityMonitor monitor(tree.root());
    QSignalSpy changed(&monitor, &DiskActivityMonitor::snapshotChanged);
    pass(monitor, 0s);
    setDisk("nvme0n1", 30 * kMB, 0);
    pass(monitor, 30s);
    EXPECT_EQ(changed.count(), 0) << "exactly 30 s: a new baseline only";
    setDisk("nvme0n1", 60 * kMB, 0);
    pass(monitor, 30s + 200ms);
    EXPECT_EQ(changed.count(), 0) << "0.2 s: a new baseline only";
    // Measured from the 0.2 s pass this is 29.9 MB in 29.9 s, or 1 MB/s. Had that pass not moved
    // the baseline, the interval would be 30.1 s and nothing would be published.
    setDisk("nvme0n1", 89.9 * kMB, 0);
    pass(monitor, 60s + 100ms);
    ASSERT_EQ(changed.count(), 1) << "29.9 s";
    EXPECT_NEAR(monitor.readMBps(), 1.0, 1e-4);  // whole sectors
}

TEST_F(DiskActivityPass, WithoutDisksNothingChanges) {
    DiskActivityMonitor monitor(tree.root());
    pass(monitor, 0s);
    setDisk("nvme0n1", 4 * kMB, 0);
    pass(monitor, 1s);
    ASSERT_DOUBLE_EQ(monitor.readMBps(), 4.0);

    tree.remove("sys/block/nvme0n1");
    // A loop device is not counted as a disk, so the passes below find none. They leave the last
    // rates alone instead of publishing 0.
    tree.write("sys/block/loop0/stat", "100 0 999999 0 100 0 999999 0 0 0 0\n");
    QSignalSpy changed(&monitor, &DiskActivityMonitor::snapshotChanged);
    pass(monitor, 2s);
    pass(monitor, 3s);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 4.0) << "the last values stay";
}

// Visibility governs the history only: the hidden pass moves the read rate to 3 MB/s, but the
// history keeps the one entry of 1 + 1.
TEST_F(DiskActivityPass, HiddenPassesPublishRatesButKeepTheHistory) {
    DiskActivityMonitor monitor(tree.root());
    monitor.applyVisibilityToHistories();
    pass(monitor, 0s);
    setDisk("nvme0n1", 1 * kMB, 1 * kMB);
    pass(monitor, 1s);
    MonitorActivity::setIsUIVisible(false);
    setDisk("nvme0n1", 4 * kMB, 1 * kMB);
    pass(monitor, 2s);
    EXPECT_DOUBLE_EQ(monitor.readMBps(), 3.0);
    EXPECT_EQ(monitor.activityHistory(), QList<double>({2.0}));
}

TEST(DiskActivityTimer, StartTakesABaselineAndRunsAtTheDiskInterval) {
    test::FixtureTree tree("linux/minimal-vm");
    DiskActivityMonitor monitor(tree.root());
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 4.0) << "hidden, no peer";
    MonitorActivity::setIsUIVisible(true);
    monitor.applyVisibilityToHistories();
    // The fixture's counters stand: only the history shows a pass landed.
    QSignalSpy landed(&monitor, &DiskActivityMonitor::activityHistoryChanged);
    // The interval is chosen when the timer starts, so a change of visibility takes effect through
    // another start.
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 1.0);
    // An empty job waits for the immediate pass queued ahead of it. The drain after it delivers
    // whatever that pass sent, so the count of 0 is not just a matter of being early.
    monitor.queue().sync([] {});
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(landed.count(), 0) << "the immediate pass of a start publishes nothing";
    ASSERT_TRUE(test::spinUntil([&] { return landed.count() == 1; }, 10000)) << "the first timer pass";
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    MonitorActivity::setIsUIVisible(false);
}

TEST(DiskActivityLive, MeasuresThisMachinesDisks) {
    std::vector<platform::BlockDeviceCounters> disks;
    ASSERT_TRUE(platform::BlockDeviceStatsReader().read(disks));
    ASSERT_FALSE(disks.empty()) << "this machine has a whole disk";
    MonitorActivity::setIsUIVisible(true);
    DiskActivityMonitor monitor;
    monitor.applyVisibilityToHistories();
    const auto t0 = Clock::now();
    monitor.queue().sync([&] { monitor.sampleAt(t0); });
    // Both reads happen back to back, but the second claims to be a second later. That puts the
    // interval in the accepted range without a wait.
    monitor.queue().sync([&] { monitor.sampleAt(t0 + 1s); });
    const bool landed = test::spinUntil([&] { return monitor.activityHistory().size() == 1; });
    // Visibility is reset before the assertion, which would leave the test early and pass a
    // visible UI on to the next one.
    MonitorActivity::setIsUIVisible(false);
    ASSERT_TRUE(landed);
    EXPECT_TRUE(std::isfinite(monitor.readMBps()) && monitor.readMBps() >= 0);
    EXPECT_TRUE(std::isfinite(monitor.writeMBps()) && monitor.writeMBps() >= 0);
}

}  // namespace
}  // namespace vantle
