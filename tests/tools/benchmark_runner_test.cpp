/*
 * Checks the benchmark from its arithmetic up to its life as an observable object. The kernel is
 * compared with a separate computation, and its result then serves as the unit, one pass, in which
 * the measurement tests count work. The runner tests start runs and spin the event loop until they
 * finish, with Observed noting the order of the published changes. Timings are chosen per test:
 * zero for a single pass, and 60 seconds where a run must still be going when it is cancelled.
 */
#include "tools/benchmark_runner.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace vantle {
namespace {

using Timing = BenchmarkRunner::Timing;

// Every timed step as short as it gets: one kernel pass each.
constexpr Timing kOnePass{0, 0, 0};

// The escape counts summed over the grid, computed as z ← z² + c with complex numbers.
std::int64_t referenceEscapeSum() {
    // The grid covers -2.2 to 1.0 across and -1.2 to 1.2 down, without the far edges: row 120,
    // column 120 is the point -0.6 + 0i. The sum is compared exactly, so an expression that rounds
    // differently could change a count near the boundary and fail the test.
    std::int64_t total = 0;
    for (int r = 0; r < 240; ++r) {
        for (int c = 0; c < 240; ++c) {
            const std::complex<double> point((c / 240.0) * 3.2 + (-2.2), (r / 240.0) * 2.4 + (-1.2));
            std::complex<double> z = 0;
            int count = 0;
            // The norm is the squared magnitude, so 4.0 means a radius of 2. The test follows the
            // step, so even a point that escapes at once counts 1: the corner -2.2 - 1.2i has a
            // norm of 6.28 after its first step.
            do {
                z = z * z + point;
                ++count;
            } while (std::norm(z) <= 4.0 && count < 900);
            total += count;
        }
    }
    return total;
}

TEST(BenchmarkKernel, MatchesAnIndependentComputation) {
    const std::int64_t expected = referenceEscapeSum();
    EXPECT_EQ(BenchmarkRunner::mandelbrotKernel(), expected);
    // Every point counts at least once and at most 900 times.
    EXPECT_GT(expected, 240 * 240);
    // The limits are 57,600 and 51,840,000. Both are strict, because the grid holds points that
    // last beyond one step and points that escape before 900.
    EXPECT_LT(expected, 240 * 240 * 900);
}

TEST(BenchmarkMeasurement, ScoreIsMillionsPerSecondWithAOneMillisecondFloor) {
    struct Case {
        std::int64_t iterations;
        double seconds;
        double score;
    };
    // The score is iterations over seconds over a million, with seconds raised to at least 0.001.
    // So 45,000,000 in 1.5 s gives 30, and 1,000 in 0.0005 s is taken as 1,000 in 0.001 s, which
    // gives 1.
    for (const Case& c : std::vector<Case>{
             {3'000'000, 3.0, 1.0},
             {45'000'000, 1.5, 30.0},
             {1'000, 0.0, 1.0},     // no time measured at all
             {1'000, 0.0005, 1.0},  // below the floor
             {1'000, 0.002, 0.5},   // above it
             {0, 3.0, 0.0},
         }) {
        SCOPED_TRACE(testing::Message() << c.iterations << " in " << c.seconds << " s");
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_DOUBLE_EQ((BenchmarkRunner::Measurement{c.iterations, c.seconds}.score()), c.score);
    }
}

TEST(BenchmarkMeasurement, ASlowMachineStillCompletesOnePassPerLoop) {
    const std::int64_t onePass = BenchmarkRunner::mandelbrotKernel();
    const std::atomic<bool> notCancelled{false};
    std::vector<double> reported;
    std::mutex reportedMutex;
    // Multi-core workers may report from their own threads, so the shared vector is guarded.
    auto record = [&](double fraction) {
        std::lock_guard lock(reportedMutex);
        reported.push_back(fraction);
    };

    // A zero-length measurement is what a pass longer than the measurement time looks like.
    const auto single = BenchmarkRunner::measureSingleCore(0, notCancelled, record);
    EXPECT_EQ(single.iterations, onePass);
    EXPECT_GT(single.seconds, 0);
    EXPECT_DOUBLE_EQ(single.score(), static_cast<double>(onePass) / std::max(single.seconds, 0.001) / 1e6);
    EXPECT_EQ(reported, std::vector<double>{1.0});

    reported.clear();
    // Three workers with no time to fill do one pass each, and each reports its own completion as
    // 1.0.
    const auto multi = BenchmarkRunner::measureMultiCore(3, 0, notCancelled, record);
    EXPECT_EQ(multi.iterations, 3 * onePass);
    EXPECT_EQ(reported, (std::vector<double>{1.0, 1.0, 1.0}));

    EXPECT_EQ(BenchmarkRunner::warmUp(0, notCancelled).iterations, onePass);
}

TEST(BenchmarkMeasurement, CountsEveryPassOfEveryWorker) {
    const std::int64_t onePass = BenchmarkRunner::mandelbrotKernel();
    const std::atomic<bool> notCancelled{false};
    // One report per pass: how many passes fit in the time depends on the machine.
    std::int64_t passes = 0;
    // The callback is the only count of passes available from outside, and the iterations have to
    // agree with it exactly.
    const auto single = BenchmarkRunner::measureSingleCore(0.2, notCancelled, [&passes](double) { ++passes; });
    // The callback is empty here because the plain counter above is not made for several threads.
    const auto multi = BenchmarkRunner::measureMultiCore(2, 0.2, notCancelled, [](double) {});
    EXPECT_GE(passes, 1);
    EXPECT_EQ(single.iterations, passes * onePass);
    EXPECT_GE(single.seconds, 0.2);
    // Every worker finishes at least its first pass.
    EXPECT_EQ(multi.iterations % onePass, 0);
    // How many passes two workers manage is not known in advance, so only a whole number of them
    // and the minimum of one each can be checked.
    EXPECT_GE(multi.iterations, 2 * onePass);
    EXPECT_GE(multi.seconds, 0.2);
}

// The flag is set before the start, yet a pass is still counted: cancelling cuts off further
// passes, not the first. If the flag were ignored, each call would run for 60 seconds.
TEST(BenchmarkMeasurement, ACancelledMeasurementStopsAfterItsPass) {
    const std::int64_t onePass = BenchmarkRunner::mandelbrotKernel();
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(BenchmarkRunner::measureSingleCore(60, cancelled, [](double) {}).iterations, onePass);
    EXPECT_EQ(BenchmarkRunner::measureMultiCore(2, 60, cancelled, [](double) {}).iterations, 2 * onePass);
    EXPECT_EQ(BenchmarkRunner::warmUp(60, cancelled).iterations, onePass);
}

// What a view observing the runner sees, in order.
struct Observed {
    // Ends the recording with this object, whatever the runner does afterwards.
    QObject context;
    QStringList stages;
    std::vector<double> progress;
    std::vector<QString> stageAtProgress;
    std::vector<bool> running;
    QString stageWhenSingleScoreSet;
    std::optional<double> singleWhenStageDone;

    // Each handler reads the runner while the signal is being delivered, so the lists hold the
    // state a view would have seen then. Changes from before the construction are missed, which
    // the tests use to choose what they record. The handlers keep a pointer to this object, and
    // the context disconnects them when it is destroyed.
    explicit Observed(BenchmarkRunner& runner) {
        QObject::connect(&runner, &BenchmarkRunner::stageChanged, &context,
                         [this, &runner] { stages << runner.stage(); });
        QObject::connect(&runner, &BenchmarkRunner::progressChanged, &context, [this, &runner] {
            progress.push_back(runner.progress());
            stageAtProgress.push_back(runner.stage());
        });
        QObject::connect(&runner, &BenchmarkRunner::isRunningChanged, &context,
                         [this, &runner] { running.push_back(runner.isRunning()); });
        QObject::connect(&runner, &BenchmarkRunner::singleCoreScoreChanged, &context, [this, &runner] {
            // The signal can also announce that the score was cleared; only a score that is
            // present records the stage.
            if (runner.singleCoreScore()) stageWhenSingleScoreSet = runner.stage();
        });
    }
};

// This is also true of a runner that was never started, so it means something only after run(),
// which sets the running state before it returns.
bool finished(const BenchmarkRunner& runner) { return !runner.isRunning(); }

TEST(BenchmarkRunner, StartsWithNoStageAndNoScores) {
    BenchmarkRunner runner([] { return 4; });
    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.stage().isEmpty());
    EXPECT_EQ(runner.progress(), 0);
    EXPECT_FALSE(runner.singleCoreScore());
    EXPECT_FALSE(runner.multiCoreScore());
}

TEST(BenchmarkRunner, ARunPublishesItsStagesProgressAndScoresInOrder) {
    BenchmarkRunner runner([] { return 2; }, Timing{0.05, 0.2, 0.05});
    // Observing begins before run() so that the change to running is recorded too.
    Observed seen(runner);

    runner.run();
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(runner.progress(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return finished(runner); }, 20000));

    EXPECT_EQ(seen.stages, (QStringList{"Warming Up", "Single-Core", "Multi-Core", "Done"}));
    EXPECT_EQ(seen.running, (std::vector<bool>{true, false}));
    EXPECT_EQ(runner.stage(), "Done");
    EXPECT_EQ(runner.progress(), 1.0);
    ASSERT_FALSE(seen.progress.empty());
    for (size_t i = 1; i < seen.progress.size(); ++i) {
        // Equal neighbours are allowed; only a step backwards fails.
        EXPECT_LE(seen.progress[i - 1], seen.progress[i]) << "at change " << i;
    }
    // The single-core score shows during the pause, before the multi-core stage.
    EXPECT_EQ(seen.stageWhenSingleScoreSet, "Single-Core");
    ASSERT_TRUE(runner.singleCoreScore());
    ASSERT_TRUE(runner.multiCoreScore());
    EXPECT_GT(*runner.singleCoreScore(), 0);
    EXPECT_GT(*runner.multiCoreScore(), 0);
}

TEST(BenchmarkRunner, ANewRunClearsTheScoresButKeepsTheLastStageUntilItsFirstStep) {
    BenchmarkRunner runner([] { return 1; }, kOnePass);
    runner.run();
    ASSERT_TRUE(test::spinUntil([&] { return finished(runner); }, 20000));
    ASSERT_TRUE(runner.multiCoreScore());

    // No events are handled between this call and the checks below, so they see what run() does by
    // itself: scores and progress are reset at once, while the stage waits for the run's first
    // posted step.
    runner.run();
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(runner.singleCoreScore());
    EXPECT_FALSE(runner.multiCoreScore());
    EXPECT_EQ(runner.progress(), 0);
    EXPECT_EQ(runner.stage(), "Done");
    ASSERT_TRUE(test::spinUntil([&] { return finished(runner); }, 20000));
    EXPECT_TRUE(runner.multiCoreScore());
}

TEST(BenchmarkRunner, RunWhileRunningChangesNothing) {
    BenchmarkRunner runner([] { return 1; }, Timing{0.1, 0.3, 0.1});
    runner.run();
    // The spies are attached after the first run() so that its own start is not counted, and they
    // are read before the event loop turns, so nothing posted by that run can reach them.
    QSignalSpy running(&runner, &BenchmarkRunner::isRunningChanged);
    QSignalSpy progress(&runner, &BenchmarkRunner::progressChanged);
    QSignalSpy single(&runner, &BenchmarkRunner::singleCoreScoreChanged);
    QSignalSpy multi(&runner, &BenchmarkRunner::multiCoreScoreChanged);
    runner.run();
    EXPECT_EQ(running.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(single.count(), 0);
    EXPECT_EQ(multi.count(), 0);

    // And the first run goes on to its end, once.
    Observed seen(runner);
    // The recording started in mid-run, so the one change of running state it can hold is the end.
    ASSERT_TRUE(test::spinUntil([&] { return finished(runner); }, 20000));
    EXPECT_EQ(seen.stages.count("Done"), 1);
    EXPECT_EQ(seen.running, std::vector<bool>{false});
}

TEST(BenchmarkRunner, RunsOneMultiCoreWorkerPerLogicalCoreAndAtLeastOne) {
    struct Case {
        int logicalCores;
        int workers;
    };
    // A core count of 0 still has to give one worker.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.logicalCores << " logical cores");
        BenchmarkRunner runner([&c] { return c.logicalCores; }, kOnePass);
        Observed seen(runner);
        runner.run();
        ASSERT_TRUE(test::spinUntil([&] { return finished(runner); }, 20000));
        // Each worker reports its progress as it finishes; then the end sets 1.0.
        const auto multiCoreSteps = std::count(seen.stageAtProgress.begin(), seen.stageAtProgress.end(),
                                               QStringLiteral("Multi-Core"));
        // With one pass per worker, three workers give three reports and the final change to 1.0,
        // four in all, while the stage still reads Multi-Core.
        EXPECT_EQ(multiCoreSteps, c.workers + 1);
        EXPECT_EQ(runner.progress(), 1.0);
        EXPECT_TRUE(runner.multiCoreScore());
    }
}

TEST(BenchmarkRunner, CancelEndsTheRunAndDropsWhatItHadPosted) {
    // The 60 seconds keep the single-core stage going long enough to be cancelled in the middle.
    BenchmarkRunner runner([] { return 2; }, Timing{0, 60, 0});
    runner.run();
    ASSERT_TRUE(test::spinUntil([&] { return runner.stage() == "Single-Core"; }));

    runner.cancel();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.stage().isEmpty());
    // Attached after the cancel, this misses the changes the cancel itself makes and would record
    // only updates left over from the ended run.
    Observed seen(runner);
    // The cancel waited for the run's thread: all it posted is queued before this.
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_TRUE(seen.stages.isEmpty());
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_FALSE(runner.singleCoreScore());

    // The same runner runs again, and that run publishes: a cancel left
    // standing would end it after its warm-up without a word.
    runner.run();
    EXPECT_TRUE(runner.isRunning());
    // Progress above zero shows that the second run is publishing, not merely that its stage was
    // set. The test ends with this run under way, so the runner is destroyed while running.
    EXPECT_TRUE(test::spinUntil([&] { return runner.stage() == "Single-Core" && runner.progress() > 0; }, 20000));
    EXPECT_TRUE(runner.isRunning());
}

TEST(BenchmarkRunner, QuittingTheApplicationCancelsARun) {
    BenchmarkRunner runner([] { return 2; }, Timing{0, 60, 0});
    runner.run();
    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    // No events are handled after exec() returns, so the run has to be cancelled by then for the
    // checks below to hold.
    QCoreApplication::exec();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.stage().isEmpty());
}

}  // namespace
}  // namespace vantle
