/*
 * Checks how successive process lists add up to CPU-minutes per process name. Each ingest weighs
 * its list by the time since the previous ingest, so the first one merely sets the starting point,
 * and percent times seconds divided by 6000 gives CPU-minutes. Totals and the previous time carry
 * over from call to call. The tests pass their own time points, except the last, which goes
 * through sample() and the shared ProcessMonitor.
 */
#include "lab/ghost_load_tracker.h"
#include "sampling/process_monitor.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Pids count up from 100, so two entries of one name are two processes.
QList<ProcessSnapshot> processes(std::initializer_list<std::pair<const char*, double>> list) {
    QList<ProcessSnapshot> result;
    qint32 pid = 100;
    for (const auto& [name, percent] : list) result.append(ProcessSnapshot{pid++, name, percent, 10});
    return result;
}

// Keeps the order of the rows, so a comparison checks the ranking too.
QStringList names(const QList<GhostLoadRow>& rows) {
    QStringList result;
    for (const GhostLoadRow& row : rows) result.append(row.name);
    return result;
}

using namespace std::chrono_literals;

const GhostLoadTracker::Clock::time_point t0{1'800'000'000s};

TEST(GhostLoadTracker, IntegratesEachNamesShareOverTheIntervalBeforeTheList) {
    GhostLoadTracker tracker;
    tracker.ingest(processes({{"indexer", 50}}), t0);
    EXPECT_TRUE(tracker.rows().isEmpty()) << "the first ingest adds nothing";
    // 50 % over 20 s is 1000 percent-seconds; 6000 of them, 100 % for 60 s, make one CPU-minute.
    tracker.ingest(processes({{"indexer", 50}}), t0 + 20s);
    ASSERT_EQ(tracker.rows().size(), 1);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 1000.0 / 6000.0, 1e-12);
    EXPECT_EQ(tracker.rows().first().lastPercent, 50);

    // Two processes of one name both count; the later one's share is the name's last.
    tracker.ingest(processes({{"worker", 30}, {"worker", 10}}), t0 + 40s);
    // Rows are ranked by total. The worker has (30 + 10) × 20 = 800 percent-seconds, below the
    // indexer's 1000, which keeps its row though it is missing from this list.
    const GhostLoadRow worker = tracker.rows().at(1);
    EXPECT_EQ(worker.name, "worker");
    EXPECT_NEAR(worker.cpuMinutes, 800.0 / 6000.0, 1e-12);
    EXPECT_EQ(worker.lastPercent, 10);

    // A gap of 150 s adds nothing but the rows are published again.
    int publications = 0;
    QObject::connect(&tracker, &GhostLoadTracker::rowsChanged, [&publications] { ++publications; });
    // Counted in full, 100 % over these 150 s would add 2.5 CPU-minutes. The time still moves on,
    // so the next ingest at the same instant has a gap of 0 s.
    tracker.ingest(processes({{"indexer", 100}}), t0 + 190s);
    EXPECT_EQ(publications, 1);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 1000.0 / 6000.0, 1e-12);
    EXPECT_EQ(tracker.rows().first().lastPercent, 50) << "nothing counted, so the last share stays";
    tracker.ingest({}, t0 + 190s);
    EXPECT_EQ(tracker.rows().size(), 2) << "a gap of 0 s adds nothing either";
}

// The wall clock stepped 20 s forward during a second: the second at 100 %
// is one CPU-second.
TEST(GhostLoadTracker, CountsTheMonotonicSecondAcrossAWallClockStep) {
    static_assert(GhostLoadTracker::Clock::is_steady, "a clock that steps counts its steps");
    GhostLoadTracker tracker;
    tracker.ingest({}, t0);
    // The empty list before set the starting point, so this one already counts: 100 × 1 / 6000 is
    // 1/60 of a minute.
    tracker.ingest(processes({{"spinner", 100}}), t0 + 1s);
    ASSERT_EQ(tracker.rows().size(), 1);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 1.0 / 60, 1e-12);
}

TEST(GhostLoadTracker, WeighsAListByItsIntervalFinerThanAMillisecond) {
    GhostLoadTracker tracker;
    tracker.ingest({}, t0);
    // 100 % over 0.0015 s is 0.15 percent-seconds; cut to whole milliseconds it would be 0.1. The
    // 0.4 ms below adds 0.04, where whole milliseconds would add nothing.
    tracker.ingest(processes({{"burst", 100}}), t0 + 1500us);
    ASSERT_EQ(tracker.rows().size(), 1);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 0.15 / 6000.0, 1e-15);
    tracker.ingest(processes({{"burst", 100}}), t0 + 1500us + 400us);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 0.19 / 6000.0, 1e-15) << "less than a millisecond still counts";
}

TEST(GhostLoadTracker, KeepsTheFiveLargestTotalsCappedAtAnHour) {
    GhostLoadTracker tracker;
    tracker.ingest({}, t0);
    GhostLoadTracker::Clock::time_point now = t0;
    // An hour and a half of one process at 100 %, and six smaller ones for a minute.
    for (int i = 0; i < 5400 / 100; ++i) {
        now = now + 100s;
        tracker.ingest(processes({{"spinner", 100}}), now);
    }
    // Over 60 s, "a" gathers 0.6 CPU-minutes and "d" 0.3; "e" with 0.2 and "f" with 0.1 fall
    // outside the five rows.
    tracker.ingest(processes({{"a", 60}, {"b", 50}, {"c", 40}, {"d", 30}, {"e", 20}, {"f", 10}}), now + 60s);
    EXPECT_EQ(names(tracker.rows()), QStringList({"spinner", "a", "b", "c", "d"}));
    EXPECT_DOUBLE_EQ(tracker.rows().first().cpuMinutes, 60) << "capped at 60 CPU-minutes";
    EXPECT_EQ(tracker.rows().first().lastPercent, 100) << "a process gone from the list keeps its row";

    // The reset drops the totals but keeps the time of the last ingest. The next list therefore
    // counts at once, 10 % over 60 s; with the time gone too it would add no row.
    tracker.reset();
    EXPECT_TRUE(tracker.rows().isEmpty());
    tracker.ingest(processes({{"after", 10}}), now + 120s);
    EXPECT_NEAR(tracker.rows().first().cpuMinutes, 600.0 / 6000.0, 1e-12) << "counted from the previous ingest";
}

TEST(GhostLoadTracker, ASampleSkipsTheListOfAStoppedMonitorAndStartsIt) {
    ProcessMonitor& monitor = ProcessMonitor::shared();
    monitor.stop();
    // Lets work queued by the monitor run out before its lists are checked for being old.
    ASSERT_TRUE(test::drainMainThread());
    ASSERT_FALSE(monitor.areListsCurrent());
    GhostLoadTracker tracker;
    // The sample takes nothing from the old list and just sets the monitor going; a later sample
    // can use the fresh one.
    tracker.sample();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_TRUE(tracker.rows().isEmpty());
    ASSERT_TRUE(test::spinUntil([&monitor] { return monitor.areListsCurrent(); }));
    // The monitor is shared, so the test leaves it stopped for those that follow.
    monitor.stop();
    EXPECT_FALSE(monitor.areListsCurrent()) << "a stopped monitor's list is old at once";
}

}  // namespace
}  // namespace vantle
