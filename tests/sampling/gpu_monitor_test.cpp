/*
 * Checks how the utilisation figures of all graphics cards are reduced to one usage value, and
 * when that value is published. utilizationOf does the reduction and is tested alone; the other
 * tests run whole passes on fixture trees or on this machine. A pass samples on the monitor's
 * queue and publishes on the main thread. Usage is a direct reading, so unlike a rate it needs no
 * baseline and the first pass already publishes.
 */
#include "sampling/gpu_monitor.h"
#include "sampling/monitor_activity.h"

#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/fixture_tree.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

TEST(GPUMonitor, TakesTheLargestUtilisationFigureOfAnyCard) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<QVariantMap> statistics;
        double expected;
        const char* why;
    };
    // The result is the largest accepted figure over all keys and cards, starting from 0. A figure
    // counts if its key contains the word, its value is a number and it lies within 0...100, both
    // ends included. A rejected figure does not spoil its card: -1 beside 8 gives 8.
    const Case cases[] = {
        {{{{"Device Utilization %", 37}, {"Renderer Utilization %", 41}, {"Tiler Utilization %", 12}}},
         41,
         "no key is preferred"},
        {{{{"Device Utilization %", 120}}}, 0, "above 100 is ignored"},
        {{{{"Device Utilization %", -1}, {"Renderer Utilization %", 8}}}, 8, "below 0 is ignored"},
        {{{{"GPU DEVICE UTILIZATION %", 55}}}, 55, "any letter case"},
        {{{{"In use system memory", 50}, {"Device Utilization %", 20}}}, 20, "a key without the word never counts"},
        {{{{"Device Utilization %", 12}}, {{"Device Utilization %", 63}}}, 63, "two accelerators"},
        {{{{"Device Utilization %", 63}}, {}, {{"Alloc system memory", 9}}},
         63,
         "cards without a figure do not lower it"},
        {{{{"Device Utilization %", nan}}}, 0, "not a number"},
        {{{{"Device Utilization %", QStringLiteral("80")}}}, 0, "text is no number"},
        {{{{"Device Utilization %", 100}}}, 100, "100 is in range"},
        {{}, 0, "no accelerator"},
    };
    for (const Case& c : cases) EXPECT_EQ(GPUMonitor::utilizationOf(c.statistics), c.expected) << c.why;
}

class GPUMonitorPass : public ::testing::Test {
protected:
    void TearDown() override { MonitorActivity::setIsUIVisible(false); }
    // The sync call ends once the sample is taken, and the drain then lets the main thread publish
    // it; usage() is current only after both.
    static void pass(GPUMonitor& monitor) {
        monitor.queue().sync([&] { monitor.sample(); });
        test::drainMainThread();
    }
};

TEST_F(GPUMonitorPass, PublishesTheBusiestCardAndZeroWithoutOne) {
    GPUMonitor desktop(test::linuxFixturesDir() + "/amd-desktop");
    pass(desktop);
    EXPECT_EQ(desktop.usage(), 63.0);

    MonitorActivity::setIsUIVisible(true);
    GPUMonitor laptop(test::linuxFixturesDir() + "/intel-laptop");
    laptop.applyVisibilityToHistories();
    pass(laptop);
    // This pass reads 0 again, so it changes nothing but the history, which gets an entry for each
    // visible pass.
    pass(laptop);
    EXPECT_EQ(laptop.usage(), 0.0);
    EXPECT_EQ(laptop.usageHistory(), QList<double>({0.0, 0.0})) << "every pass, moved or not";

    MonitorActivity::setIsUIVisible(false);
    pass(laptop);
    EXPECT_EQ(laptop.usageHistory().size(), 2) << "hidden: not appended";
    // Hiding the UI only stops the appending. The two old entries stay until this call clears
    // them.
    laptop.applyVisibilityToHistories();
    EXPECT_TRUE(laptop.usageHistory().isEmpty());
}

// Whoever shows the usage hears of it when it moved, never for a pass that
// read the same, and reads the new figure when told.
TEST_F(GPUMonitorPass, TellsOnlyWhenTheUsageMovedAndOnceTheSnapshotHoldsIt) {
    test::FixtureTree tree("linux/amd-desktop");
    GPUMonitor monitor(tree.root());
    std::vector<double> told;
    QObject::connect(&monitor, &GPUMonitor::snapshotChanged, [&] { told.push_back(monitor.usage()); });
    pass(monitor);
    pass(monitor);
    EXPECT_EQ(told, std::vector<double>({63.0})) << "the second pass read the same";
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "80\n");
    pass(monitor);
    // The other card stands at 80 by now, so the maximum and with it the usage stay the same.
    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "12\n");
    pass(monitor);
    EXPECT_EQ(told, std::vector<double>({63.0, 80.0})) << "a card that is not the busiest moves nothing";
}

TEST_F(GPUMonitorPass, StartSamplesAtOnceAtTheVisibilityInterval) {
    GPUMonitor monitor(test::linuxFixturesDir() + "/amd-desktop");
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 2.0);
    // The sample arrives through the queue and the main thread, so the test has to run the event
    // loop until it lands.
    ASSERT_TRUE(test::spinUntil([&] { return monitor.usage() == 63.0; }, 10000));
    MonitorActivity::setIsUIVisible(true);
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 1.0);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.usage(), 63.0) << "stop keeps the reading";
}

TEST_F(GPUMonitorPass, ReadsThisMachine) {
    MonitorActivity::setIsUIVisible(true);
    GPUMonitor monitor;
    monitor.applyVisibilityToHistories();
    pass(monitor);
    // A machine without a readable card gives 0, just like a monitor that never sampled, so the
    // history is what proves that the pass arrived.
    ASSERT_EQ(monitor.usageHistory().size(), 1) << "the pass landed";
    EXPECT_GE(monitor.usage(), 0.0);
    EXPECT_LE(monitor.usage(), 100.0);
}

}  // namespace
}  // namespace vantle
