/*
 * Exercises the pieces that move work between threads, tell observers about events and run other
 * programs. Work goes to a queue's own thread through async, and sync doubles as a barrier: once
 * it returns, what earlier work wrote can be read here. Timers fire on a queue, while onMain goes
 * the other way and needs the main event loop, which the spin helpers keep turning. Notifications
 * are delivered before post returns, and a program run blocks its caller until it ends, fails to
 * start or passes its limit.
 */
#include "platform/notification_center.h"
#include "platform/process_runner.h"
#include "platform/serial_queue.h"

#include "support/event_loop.h"
#include "support/own_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace vantle::platform {
namespace {

TEST(SerialQueue, RunsWorkInOrderOnItsOwnNamedThread) {
    SerialQueue queue("kelvas.test.queue");
    std::vector<int> order;
    QThread* worker = nullptr;
    for (int i = 0; i < 50; ++i) {
        queue.async([&order, &worker, i] {
            order.push_back(i);
            worker = QThread::currentThread();
        });
    }
    // Queued behind the 50 pieces of work, so it returns only after they have run. That is why
    // `order` and `worker` need no lock or atomic.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(worker->objectName(), "kelvas.test.queue");
    bool ranInline = false;
    // The inner sync is called on the queue's own thread. Queued like other work, it would wait
    // for the very work that is calling it, so it has to run in place.
    queue.sync([&] { queue.sync([&] { ranInline = queue.isCurrent(); }); });
    EXPECT_TRUE(ranInline);
}

// Work stuck on a service that never answers does not hold up quitting.
TEST(SerialQueue, StoppingAtQuitWaitsForStuckWorkOnlyUntilTheDeadline) {
    // stopLiveQueues takes no queue as argument and acts on those alive in the process, so it must
    // not meet the queues of other tests.
    VANTLE_RUN_IN_OWN_PROCESS();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    SerialQueue stuck("kelvas.test.stuck");
    stuck.async([released, &started] {
        started = true;
        // Released by the test; the limit only keeps a failed test from hanging.
        released.wait_for(std::chrono::seconds(60));
    });
    // The work has to be running before the stop begins; otherwise the test might stop a queue
    // that is not stuck yet.
    ASSERT_TRUE(test::spinUntil([&] { return started.load(); }));
    // Called on another thread so that this one can limit the wait: a stop that ignored its 100 ms
    // would fail after 30 s instead of hanging here.
    auto stopping = std::async(std::launch::async, [] { return stopLiveQueues(std::chrono::milliseconds(100)); });
    const bool returned = stopping.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Comes before the checks because get() below blocks until the stop has returned, and a stop
    // without a working deadline returns only once the work is let go.
    release.set_value();
    EXPECT_TRUE(returned);
    // False reports that some work was still running at the deadline.
    EXPECT_FALSE(stopping.get());
}

// The quit's own wait: however many queues are stuck, one deadline for all.
TEST(SerialQueue, TwoStuckQueuesHoldUpQuittingOnlyForTheOneWait) {
    VANTLE_RUN_IN_OWN_PROCESS();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    SerialQueue first("kelvas.test.stuck1");
    SerialQueue second("kelvas.test.stuck2");
    for (SerialQueue* queue : {&first, &second}) {
        queue->async([released, &started] {
            ++started;
            released.wait_for(std::chrono::seconds(60));
        });
    }
    ASSERT_TRUE(test::spinUntil([&] { return started.load() == 2; }));
    QElapsedTimer clock;
    clock.start();
    // No deadline is given, so this measures the default one, the wait a real quit would have.
    auto stopping = std::async(std::launch::async, [] { return stopLiveQueues(); });
    const bool returned = stopping.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Read before the release, so that it covers the stop alone. With a separate wait for each
    // queue it would be about 4 s, above the bound of 3 s below.
    const qint64 waitedMs = clock.elapsed();
    release.set_value();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(stopping.get());
    // Some 2 s: not 2 s per stuck queue, nor a wait a person gives up on.
    EXPECT_LT(waitedMs, 3000);
}

TEST(TimerSource, FiresOneIntervalAfterStartAndNeverAfterCancel) {
    SerialQueue queue("kelvas.test.timer");
    std::atomic<int> fires{0};
    std::atomic<qint64> firstFireMs{-1};
    // Started before the timer, so the measured time can only be longer than the timer's own, and
    // the lower bound of 50 ms holds without any slack.
    QElapsedTimer clock;
    clock.start();
    auto timer = TimerSource::start(queue, 0.05, [&] {
        if (++fires == 1) firstFireMs = clock.elapsed();
    });
    ASSERT_TRUE(test::spinUntil([&] { return fires.load() >= 3; }, 10000));
    EXPECT_GE(firstFireMs.load(), 50) << "not before one interval";
    timer->cancel();
    // A firing may already be under way on the queue when cancel() is called. This waits for it,
    // so the count read next is final.
    queue.sync([] {});
    const int atCancel = fires.load();
    // Three intervals of 50 ms, in which a timer still alive would have fired.
    test::spinFor(150);
    EXPECT_EQ(fires.load(), atCancel);
    timer->cancel();  // twice is harmless
}

TEST(TimerSource, DroppingTheLastReferenceCancels) {
    SerialQueue queue("kelvas.test.timer");
    std::atomic<int> fires{0};
    // The returned reference is the only one, and reset() drops it at once. The 120 ms that follow
    // are six intervals of 20 ms without a firing.
    TimerSource::start(queue, 0.02, [&] { ++fires; }).reset();
    test::spinFor(120);
    EXPECT_EQ(fires.load(), 0);
}

TEST(OnMain, RunsOnTheMainThreadAfterQueuedWork) {
    SerialQueue queue("kelvas.test.hop");
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> done{false};
    queue.async([&] {
        onMain([&] {
            // Set before `done`, because the test reads it as soon as `done` is seen.
            onMainThread = isMainThread();
            done = true;
        });
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMainThread.load());
}

TEST(NotificationCenter, DeliversByNameAndSenderUntilRemovedOrGone) {
    NotificationCenter center;
    QObject sender;
    QObject other;
    // Allocated on the heap so that the test can delete it midway: an observer tied to a context
    // ends with that object, while one with a null context stays until its token is removed.
    auto* context = new QObject;
    QStringList seen;
    center.addObserver("kelvas.a", context,
                       [&](const Notification& n) { seen << n.name + ":" + n.userInfo.value("tab").toString(); });
    const auto token = center.addObserver("kelvas.a", nullptr, [&](const Notification&) { seen << "any"; });
    center.addObserver(
        "kelvas.a", nullptr, [&](const Notification&) { seen << "from sender"; }, &sender);

    // The observer bound to `sender` must stay silent here, as the post comes from `other`. The
    // rest hear it in the order they were added.
    center.post("kelvas.a", &other, {{"tab", "chat"}});
    EXPECT_EQ(seen, QStringList({"kelvas.a:chat", "any"}));
    seen.clear();
    center.post("kelvas.a", &sender);
    EXPECT_EQ(seen, QStringList({"kelvas.a:", "any", "from sender"}));

    seen.clear();
    delete context;
    center.removeObserver(token);
    // The observer bound to `sender` is still registered. Neither post reaches it: the first has
    // the wrong sender, the second the wrong name.
    center.post("kelvas.a", &other);
    center.post("kelvas.b", &sender);
    EXPECT_TRUE(seen.isEmpty());
}

TEST(NotificationCenter, AnObserverMayPostAndRemoveItself) {
    NotificationCenter center;
    int count = 0;
    // Declared ahead of the call so that the callback can capture it by reference; the value is
    // filled in once addObserver returns, before the first post.
    NotificationCenter::Token token = 0;
    token = center.addObserver("kelvas.first", nullptr, [&](const Notification&) {
        // The callback removes itself and then goes on using what it captured, so the center has
        // to keep it alive until it returns. The second post of "kelvas.first" finds no observer,
        // which leaves the count at 1.
        center.removeObserver(token);
        center.post("kelvas.second");
    });
    center.addObserver("kelvas.second", nullptr, [&](const Notification&) { ++count; });
    center.post("kelvas.first");
    center.post("kelvas.first");
    EXPECT_EQ(count, 1);
}

TEST(ProcessRunner, RunsWithoutAShellAndReportsEveryOutcome) {
    const ProcessResult echo = ProcessRunner::run("/bin/echo", {"$HOME", "a;b"});
    EXPECT_TRUE(echo.succeeded());
    EXPECT_EQ(echo.standardOutput, "$HOME a;b\n");  // no shell expanded anything

    // env prints the environment it was given, which shows that the runner sets the C locale and
    // program output does not vary with the user's language.
    const ProcessResult locale = ProcessRunner::run("/usr/bin/env", {});
    EXPECT_TRUE(locale.standardOutput.contains("LC_ALL=C\n"));

    // A program that ran and exited with 3 still counts as Finished; succeeded() also asks for an
    // exit code of zero. Callers that look at the status alone would miss the failure.
    const ProcessResult failing = ProcessRunner::run("/bin/sh", {"-c", "echo oops >&2; exit 3"});
    EXPECT_EQ(failing.status, ProcessResult::Status::Finished);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.standardError, "oops\n");
    EXPECT_FALSE(failing.succeeded());

    EXPECT_EQ(ProcessRunner::run("/usr/sbin/pmset-not-here", {}).status, ProcessResult::Status::Missing);
    EXPECT_EQ(ProcessRunner::run("echo", {}).status, ProcessResult::Status::Missing);  // not absolute
    EXPECT_EQ(ProcessRunner::run("/bin/sleep", {"5"}, 200).status, ProcessResult::Status::TimedOut);
}

// Each of these fails to start, at once: never a success, never a wait for the limit.
TEST(ProcessRunner, AProgramThatCannotStartIsAFailedStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed before its path is handed out, since Linux refuses to execute a file that
    // is still open for writing.
    const auto writeProgram = [&](const QString& name, const QByteArray& bytes, QFile::Permissions permissions) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return file.fileName();
    };
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions runnable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Each path exists, so none may be reported as Missing, not even the script whose interpreter
    // is absent. The script without the execute bit would print "ran" if something started it
    // through a shell, which the check for empty output would catch.
    const struct {
        const char* name;
        QString path;
    } rows[] = {
        {"a directory", dir.path()},
        {"a script without the execute bit", writeProgram("plain", "#!/bin/sh\necho ran\n", readable)},
        {"a script whose interpreter is missing", writeProgram("orphan", "#!/no/such/interpreter\n", runnable)},
        {"bytes that are no program", writeProgram("garbage", QByteArray(64, '\x7f'), runnable)},
    };
    constexpr int kLimitMs = 5000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer clock;
        clock.start();
        const ProcessResult result = ProcessRunner::run(row.path, {}, kLimitMs);
        EXPECT_EQ(result.status, ProcessResult::Status::FailedToStart);
        EXPECT_FALSE(result.succeeded());
        EXPECT_TRUE(result.standardOutput.isEmpty());
        // A failed start must be noticed as such; reaching the limit would mean that the runner
        // had waited for a program that never ran.
        EXPECT_LT(clock.elapsed(), kLimitMs);
    }
}

TEST(ProcessRunner, DrainsLargeOutput) {
    // Far more than a pipe holds (64 KiB by default on Linux). A runner that read only after the
    // exit would leave the child blocked on its write until the limit. The bytes are all zero, so
    // the size also shows that output is not cut at a NUL.
    const ProcessResult result = ProcessRunner::run("/bin/sh", {"-c", "head -c 300000 /dev/zero"});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput.size(), 300000);
}

}  // namespace
}  // namespace vantle::platform
