#include "platform/serial_queue.h"
#include "platform/wake_sharing.h"

#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace vantle::platform {
namespace {

using namespace std::chrono_literals;

// Runs a plain event loop (it sleeps until an event or a timer) until `quit` is called or 20 s pass.
struct PlainLoop {
    QEventLoop loop;
    void run() {
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST(SharedWakeTimer, FiresAtTheFirstWakeupAfterItIsDueAndWakesTheThreadOnlyAtItsDeadline) {
    PlainLoop plain;
    QElapsedTimer clock;
    clock.start();
    // Its deadline lies past the test's: it can only ride on the other timer's wakeup.
    SharedWakeTimer timer(100ms, 1h);
    qint64 firedAt = -1;
    QObject::connect(&timer, &SharedWakeTimer::timeout, [&] {
        firedAt = clock.elapsed();
        plain.loop.quit();
    });
    timer.start();
    QObject other;
    QTimer::singleShot(400, &other, [] {});
    plain.run();
    EXPECT_GE(firedAt, 100) << "a wakeup brings it, never before it is due";
    timer.stop();

    // Alone, its deadline wakes the thread.
    SharedWakeTimer alone(50ms, 100ms);
    int fires = 0;
    QObject::connect(&alone, &SharedWakeTimer::timeout, [&] {
        if (++fires == 2) plain.loop.quit();
    });
    clock.restart();
    alone.start();
    plain.run();
    EXPECT_EQ(fires, 2);
    EXPECT_GE(clock.elapsed(), 100) << "never before it is due";

    alone.stop();
    EXPECT_FALSE(alone.isActive());
    fires = 0;
    test::spinFor(300);
    EXPECT_EQ(fires, 0) << "stopped";
}

// Its clock runs at 95 % of the real one: by it, every backstop comes 5 % early.
class SlowClockTimer : public SharedWakeTimer {
public:
    using SharedWakeTimer::SharedWakeTimer;

protected:
    Clock::time_point now() const override { return m_origin + (Clock::now() - m_origin) * 95 / 100; }

private:
    Clock::time_point m_origin = Clock::now();
};

TEST(SharedWakeTimer, KeepsTickingOnAnIdleLoopWhenItsBackstopComesEarly) {
    PlainLoop plain;
    SlowClockTimer timer(100ms, 0ms);
    int fires = 0;
    QObject::connect(&timer, &SharedWakeTimer::timeout, [&] {
        if (++fires == 3) plain.loop.quit();
    });
    timer.start();
    // Nothing else wakes the thread: only the backstop can bring each tick.
    plain.run();
    EXPECT_EQ(fires, 3);
}

TEST(SharedWakeTimer, KeepsToItsGridAndSkipsPeriodsItMissed) {
    QElapsedTimer clock;
    SharedWakeTimer timer(50ms, 0ms);
    std::vector<qint64> fires;
    QObject::connect(&timer, &SharedWakeTimer::timeout, [&] { fires.push_back(clock.elapsed()); });
    clock.start();
    timer.start();
    // The thread is busy past five due times.
    QThread::msleep(260);
    ASSERT_TRUE(test::spinUntil([&] { return fires.size() >= 2; }));
    EXPECT_GE(fires[0], 260);
    EXPECT_GE(fires[1], 300) << "the next due time on the grid, no burst to catch up";
}

TEST(WakeChores, RunOnTheServedThreadAtItsNextWakeup) {
    SerialQueue queue("kelvas.test.chores");
    std::atomic<QThread*> ranOn{nullptr};
    std::vector<int> order;
    queue.whenAwake([&] {
        order.push_back(1);
        ranOn = QThread::currentThread();
    });
    queue.whenAwake([&] { order.push_back(2); });
    queue.wakeUp();
    ASSERT_TRUE(test::spinUntil([&] { return ranOn.load() != nullptr; }));
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NE(ranOn.load(), QThread::currentThread());

    // Other work on the queue is a wakeup too.
    std::atomic<bool> rode{false};
    queue.whenAwake([&] { rode = true; });
    queue.async([] {});
    EXPECT_TRUE(test::spinUntil([&] { return rode.load(); }));

    // On the main thread, from another thread.
    bool onMain = false;
    queue.sync([&] { onMainWhenAwake([&] { onMain = QThread::currentThread() == qApp->thread(); }); });
    EXPECT_TRUE(test::spinUntil([&] { return onMain; }));
}

}  // namespace
}  // namespace vantle::platform
