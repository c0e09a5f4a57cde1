/*
 * Checks the stress tester by counting the process's own threads by name, so a worker that was
 * never started or that outlives a stop shows up directly. The tests first give a tester of their
 * own a World, whose callbacks answer from plain fields, and watch its signals with spies or a
 * connected lambda. The last test uses the shared tester with the real automation and follows a
 * refused start to the banner that a notification server receives. The thread count covers the
 * whole process, so workers left over from one test would be counted in the next.
 */
#include "tools/stress_tester.h"

#include "sampling/cpu_monitor.h"

#include "battery/battery_test_support.h"
#include "battery/low_battery_automation.h"
#include "support/event_loop.h"
#include "support/fake_notification_server.h"
#include "support/own_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantle {
namespace {

// Threads of this process that carry the workers' name.
int workerThreads() {
    int count = 0;
    // Each entry in this folder is the id of one thread. A thread that ends between the listing
    // and the open is not counted, because its file can no longer be opened. The kernel ends the
    // name with a newline, hence the trim, and keeps at most 15 bytes of it, so a longer worker
    // name would never match.
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + tid + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == StressTester::kWorkerThreadName) ++count;
    }
    return count;
}

// A joined thread has ended, but the kernel may list it a moment longer.
bool workerThreadsGone() {
    return test::spinUntil([] { return workerThreads() == 0; }, 2000);
}

// Stand-ins for the monitors and the low-battery automation, set per test.
struct World {
    int logicalCores = 2;
    bool muted = false;
    int batteryLevel = 50;
    // One pair per notice in the order posted: the battery level, then whether it was critical.
    std::vector<std::pair<int, bool>> notices;

    // The callbacks hold a pointer to this World and read its fields at each call, so a test can
    // change a field after the tester is built. The World must therefore stay in place and outlive
    // the tester, which is why the tests declare it first.
    StressTester::Inputs inputs() {
        return {[this] { return logicalCores; }, [this] { return muted; }, [this] { return batteryLevel; },
                [this](int level, bool critical) { notices.emplace_back(level, critical); }};
    }
};

TEST(StressTester, StartsIdle) {
    World world;
    StressTester tester(world.inputs());
    EXPECT_FALSE(tester.isRunning());
    EXPECT_EQ(tester.elapsedSeconds(), 0);
    EXPECT_EQ(workerThreads(), 0);
}

TEST(StressTester, RunsOneWorkerPerLogicalCoreAndAtLeastOneUntilStopped) {
    struct Case {
        int logicalCores;
        int workers;
    };
    // A core count of zero, as from a monitor with no reading yet, must still give one worker.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.logicalCores << " logical cores");
        World world;
        world.logicalCores = c.logicalCores;
        StressTester tester(world.inputs());
        tester.start();
        EXPECT_TRUE(tester.isRunning());
        EXPECT_EQ(tester.elapsedSeconds(), 0);
        // Read without waiting, so start must return with its workers already created and carrying
        // their name.
        EXPECT_EQ(workerThreads(), c.workers);

        tester.stop();
        // Stop returns once every worker has ended.
        EXPECT_TRUE(workerThreadsGone());
        EXPECT_FALSE(tester.isRunning());
    }
}

TEST(StressTester, StartWhileRunningChangesNothingEvenWhenMuted) {
    World world;
    StressTester tester(world.inputs());
    tester.start();
    // The spies are attached after the first start, so they see only what the repeated starts
    // emit.
    QSignalSpy running(&tester, &StressTester::isRunningChanged);
    QSignalSpy elapsed(&tester, &StressTester::elapsedSecondsChanged);

    tester.start();
    // If start looked at the mute before checking that it is already running, the next call would
    // post a notice for 5 %.
    world.muted = true;
    world.batteryLevel = 5;
    tester.start();

    EXPECT_TRUE(tester.isRunning());
    EXPECT_EQ(running.count(), 0);
    EXPECT_EQ(elapsed.count(), 0);
    EXPECT_TRUE(world.notices.empty());
    // Two is World's default core count. One more set of workers would make it four.
    EXPECT_EQ(workerThreads(), 2);
    tester.stop();
}

TEST(StressTester, AMutedStartPostsTheBatteryNoticeAndStartsNothing) {
    struct Case {
        int level;
        bool critical;
    };
    // The pairs 11 and 10 pin the limit: 10 % itself already counts as critical.
    for (const Case& c : std::vector<Case>{{20, false}, {11, false}, {10, true}, {1, true}, {0, true}}) {
        SCOPED_TRACE(testing::Message() << c.level << " %");
        World world;
        world.muted = true;
        world.batteryLevel = c.level;
        StressTester tester(world.inputs());
        QSignalSpy running(&tester, &StressTester::isRunningChanged);
        // An earlier test's workers, joined, may still be listed a moment.
        ASSERT_TRUE(workerThreadsGone());

        tester.start();
        // Comparing the whole list also proves that the notice is posted exactly once.
        EXPECT_EQ(world.notices, (std::vector<std::pair<int, bool>>{{c.level, c.critical}}));
        EXPECT_FALSE(tester.isRunning());
        EXPECT_EQ(running.count(), 0);
        EXPECT_EQ(workerThreads(), 0);
    }
}

TEST(StressTester, AMutedStartRunsNoCounter) {
    World world;
    world.muted = true;
    StressTester tester(world.inputs());
    QSignalSpy elapsed(&tester, &StressTester::elapsedSecondsChanged);
    tester.start();
    // A counter would have ticked by the time every timer due within its interval has fired.
    ASSERT_TRUE(test::spinPastTimersDueWithin(1000));
    EXPECT_EQ(elapsed.count(), 0);
    EXPECT_EQ(tester.elapsedSeconds(), 0);
}

TEST(StressTester, StopWhileIdlePublishesTheIdleValues) {
    World world;
    StressTester tester(world.inputs());
    QSignalSpy running(&tester, &StressTester::isRunningChanged);
    QSignalSpy elapsed(&tester, &StressTester::elapsedSecondsChanged);
    tester.stop();
    // Stop emits both signals even though neither value changes, so a listener must accept a
    // signal that brings no new value.
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(elapsed.count(), 1);
    EXPECT_FALSE(tester.isRunning());
    EXPECT_EQ(tester.elapsedSeconds(), 0);
    EXPECT_TRUE(world.notices.empty());
}

TEST(StressTester, CountsSecondsFromEachStartAndReturnsToZeroAtStop) {
    World world;
    world.logicalCores = 1;
    std::vector<int> seen;
    StressTester tester(world.inputs());
    // The values a view shows, each once.
    QObject::connect(&tester, &StressTester::elapsedSecondsChanged, &tester, [&] {
        // Signals may repeat a value, so one equal to the last is dropped. A return to zero after
        // a count differs from the last and is kept.
        if (seen.empty() || seen.back() != tester.elapsedSeconds()) seen.push_back(tester.elapsedSeconds());
    });

    tester.start();
    // Stopping as soon as the count reads 2 leaves no time for a third tick to enter the list.
    ASSERT_TRUE(test::spinUntil([&] { return tester.elapsedSeconds() == 2; }, 4000));
    tester.stop();
    EXPECT_EQ(tester.elapsedSeconds(), 0);
    tester.start();
    ASSERT_TRUE(test::spinUntil([&] { return tester.elapsedSeconds() == 1; }, 3000));
    tester.stop();

    // The first run gives 0, 1, 2 and its stop 0. A 0 from the second start folds into that one,
    // then come 1 and the last stop's 0.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 0}));
}

TEST(StressTester, QuittingTheApplicationStopsTheLoad) {
    World world;
    StressTester tester(world.inputs());
    tester.start();
    ASSERT_EQ(workerThreads(), 2);
    // The quit has to come from inside the event loop, since a quit before exec has no effect.
    QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The tester is still alive here and the test never called stop, so it was the quit that ended
    // the load, not the destructor.
    EXPECT_FALSE(tester.isRunning());
    EXPECT_TRUE(workerThreadsGone());
}

// The shared tester with the real low-battery automation and banner path; the
// banner goes to a notification server on a private session bus.
class SharedStressTester : public test::BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // Created after the base set-up because it needs the address of the session bus.
        server = std::make_unique<test::FakeNotificationServer>(sessionBus().address());
        ASSERT_TRUE(server->isRegistered());
    }
    static BatterySnapshot onBattery(int level, bool pluggedIn) {
        BatterySnapshot r;
        r.isPresent = true;
        r.isOnAC = pluggedIn;
        r.levelPercent = level;
        r.levelKnown = true;
        return r;
    }
    std::unique_ptr<test::FakeNotificationServer> server;
};

TEST_F(SharedStressTester, TheLowBatteryMuteRefusesTheLoadWithTheBatteryBanner) {
    LowBatteryAutomation& automation = LowBatteryAutomation::shared();
    // The automation's own low banner would hold the banner's identifier for 120 s.
    automation.setNotifyEnabled(false);
    automation.evaluate(onBattery(15, false), 1'000'000);
    // The mute is waited for, since it need not be in place when evaluate returns.
    ASSERT_TRUE(test::spinUntil([&] { return automation.muteStressTools(); }));

    StressTester& tester = StressTester::shared();
    tester.start();
    EXPECT_FALSE(tester.isRunning());
    EXPECT_EQ(workerThreads(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return !server->received().isEmpty(); }));
    const auto banner = server->received().first();
    // The battery monitor is not sampling here, so it reads 0 %: the critical banner.
    ASSERT_EQ(BatteryMonitor::shared().levelPercent(), 0);
    EXPECT_EQ(banner.summary, "Vantle — Critical Battery");
    EXPECT_TRUE(banner.body.startsWith("Battery at 0%.")) << banner.body.toStdString();

    // The level stays at 15 % and only the power source changes, so it is plugging in that lifts
    // the mute.
    automation.evaluate(onBattery(15, true), 1'000'010);
    ASSERT_TRUE(test::spinUntil([&] { return !automation.muteStressTools(); }));
    tester.start();
    EXPECT_TRUE(tester.isRunning());
    EXPECT_EQ(workerThreads(), CPUMonitor::shared().logicalCores());
    tester.stop();
    EXPECT_TRUE(workerThreadsGone());
    // Still the one banner from the refused start: the accepted start posted none.
    EXPECT_EQ(server->received().size(), 1);
}

}  // namespace
}  // namespace vantle
