#include "foundation/snapshot_part.h"

#include "sampling/cpu_monitor.h"

#include "support/build_paths.h"
#include "support/cpu_monitor_sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace vantle {
namespace {

using SnapshotPartTest = test::CPUMonitorSandbox;

TEST_F(SnapshotPartTest, AFollowerIsCalledWhenItsPartMovedAndOnlyThen) {
    const QString machine = test::linuxFixturesDir() + "/minimal-vm";
    CPUMonitor monitor(machine, machine);
    ASSERT_TRUE(std::isnan(monitor.memoryUsedGB())) << "memory not read yet: unknown";
    int loadMoves = 0;
    int flagMoves = 0;
    QObject context;
    SnapshotPart::follow(
        monitor, &context, [](const CPUSnapshot& s) { return s.totalUsage; }, [&] { ++loadMoves; });
    // The unknown memory beside the flag: unknown again is no move.
    SnapshotPart::follow(
        monitor, &context, [](const CPUSnapshot& s) { return std::tuple(s.memoryUsedGB, s.isLowPowerModeEnabled); },
        [&] { ++flagMoves; });

    monitor.applyCPUUsage(40, {}, false);
    EXPECT_EQ(loadMoves, 1);
    EXPECT_EQ(flagMoves, 0);
    monitor.publishLowPowerMode(!monitor.isLowPowerModeEnabled());
    EXPECT_EQ(loadMoves, 1);
    EXPECT_EQ(flagMoves, 1);
    // Nothing moved since: each part is compared with the one it was last called for.
    Q_EMIT monitor.snapshotChanged();
    EXPECT_EQ(loadMoves, 1);
    EXPECT_EQ(flagMoves, 1);
}

}  // namespace
}  // namespace vantle
