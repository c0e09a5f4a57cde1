#include "platform/service_call.h"

#include "platform/bus_probe.h"

#include "support/event_loop.h"
#include "support/fake_service_host.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_bus.h"
#include "support/stall_watch.h"

#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vantle::platform {
namespace {

using namespace std::chrono_literals;

// What the users wait at most for a fallback, and the longest the
// main thread may stop answering: neither depends on the limits under test.
constexpr qint64 kFallbackWithinMs = 5000;
constexpr qint64 kLongestStallMs = 1000;

const QString kService = QStringLiteral("org.example.Answering");
const QString kPath = QStringLiteral("/org/example/Answering");

// Answers "Ping" with "pong", and never answers "Hang".
class Answering : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Ping")) {
            return test::FakeServiceHost::reply(connection, message.createReply(QStringLiteral("pong")));
        }
        if (message.member() == QLatin1String("Hang")) {
            message.setDelayedReply(true);
            return true;
        }
        return false;
    }
};

QDBusMessage call(const char* member) {
    return QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.example.Answering"),
                                          QString::fromLatin1(member));
}

// What `work` returns on a thread of its own, as on a monitor's queue; none
// when it has not returned within twice the fallback's time, so a wait that
// lost its limit fails here rather than hold the test. Such a thread is left
// to the process's end.
template <typename Result>
std::optional<Result> onAQueue(std::function<Result()> work) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::milliseconds(2 * kFallbackWithinMs)) != std::future_status::ready) {
        return std::nullopt;
    }
    return done.get();
}

struct Answered {
    std::optional<QDBusMessage> reply;
    qint64 afterMs = -1;
};

Answered sendAndWait(ServiceBus bus, const QDBusMessage& message, qint64& sendTookMs) {
    QObject context;
    Answered answered;
    QElapsedTimer clock;
    clock.start();
    ServiceCall::send(bus, message, &context, [&](const QDBusMessage& reply) {
        EXPECT_FALSE(answered.reply) << "answered once";
        answered.reply = reply;
        answered.afterMs = clock.elapsed();
    });
    sendTookMs = clock.elapsed();
    test::spinUntil([&] { return answered.reply.has_value(); });
    // A second answer (the deadline after the reply) would come here.
    test::spinPastTimersDueWithin(ServiceCall::kTimeoutMs);
    return answered;
}

TEST(BusProbe, TellsADaemonThatAnswersFromOneThatGoesQuiet) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::Session, test::PrivateBus::Activation::None);
    ASSERT_TRUE(bus.isRunning());
    test::SilentBus mute(test::SilentBus::Silence::beforeAuthentication);
    test::SilentBus authenticatesOnly(test::SilentBus::Silence::afterAuthentication);
    ASSERT_FALSE(mute.address().isEmpty());
    const struct {
        const char* what;
        QString address;
        BusProbe::Verdict verdict;
    } cases[] = {
        {"a real daemon", bus.address(), BusProbe::Verdict::answers},
        {"never completes the handshake", mute.address(), BusProbe::Verdict::silent},
        {"authenticates, never answers Hello", authenticatesOnly.address(), BusProbe::Verdict::silent},
        {"no socket there", QStringLiteral("unix:path=/nonexistent/bus"), BusProbe::Verdict::silent},
        {"not a Unix socket", QStringLiteral("tcp:host=localhost,port=1"), BusProbe::Verdict::unprobed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(BusProbe::probe(c.address, 300ms), c.verdict);
        EXPECT_LT(clock.elapsed(), 3000);
    }
    EXPECT_EQ(mute.connectionsTaken(), 1);
}

class SilentSystemBus : public ::testing::TestWithParam<test::SilentBus::Silence> {};

// Qt connects every bus on one thread and under one lock: a daemon that never
// finished its handshake held the main thread, and every other bus with it.
TEST_P(SilentSystemBus, AnswersWithAnErrorInTimeAndLeavesTheMainThreadAndTheSessionBusAlone) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::SilentBus silent(GetParam());
    ASSERT_FALSE(silent.address().isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", silent.address().toUtf8());
    test::PrivateBus session(test::PrivateBus::Kind::Session, test::PrivateBus::Activation::None);
    ASSERT_TRUE(session.isRunning());
    test::FakeServiceHost answering(session.address(), kService, kPath, new Answering);
    ASSERT_TRUE(answering.isRegistered());

    test::StallWatch stalls;
    bool connected = false;
    QObject context;
    ServiceCall::whenConnected(ServiceBus::system, &context, [&](QDBusConnection) { connected = true; });
    qint64 sendTookMs = -1;
    const Answered system = sendAndWait(ServiceBus::system, call("Ping"), sendTookMs);
    EXPECT_LT(sendTookMs, 100);
    ASSERT_TRUE(system.reply);
    EXPECT_EQ(system.reply->type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(system.afterMs, kFallbackWithinMs);

    const Answered onSession = sendAndWait(ServiceBus::session, call("Ping"), sendTookMs);
    ASSERT_TRUE(onSession.reply);
    EXPECT_EQ(onSession.reply->arguments().value(0).toString(), u"pong") << "the session bus works beside it";

    // A monitor's queue may wait, but no longer.
    QElapsedTimer clock;
    clock.start();
    const auto waited = onAQueue<QDBusMessage>([] { return ServiceCall::wait(ServiceBus::system, call("Ping")); });
    ASSERT_TRUE(waited) << "the queue waited without end";
    EXPECT_EQ(waited->type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(clock.elapsed(), kFallbackWithinMs);

    EXPECT_FALSE(connected);
    EXPECT_LT(stalls.longestMs(), kLongestStallMs);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterAuthentication, SilentSystemBus,
                         ::testing::Values(test::SilentBus::Silence::beforeAuthentication,
                                           test::SilentBus::Silence::afterAuthentication));

TEST(ServiceCall, AnAnsweringServiceIsHeardAndASilentOneEndsInAnErrorInTime) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus system(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(system.isRunning());
    test::FakeServiceHost answering(system.address(), kService, kPath, new Answering);
    ASSERT_TRUE(answering.isRegistered());

    std::optional<QDBusConnection> connection;
    QObject context;
    ServiceCall::whenConnected(ServiceBus::system, &context, [&](QDBusConnection made) { connection = made; });
    ASSERT_TRUE(test::spinUntil([&] { return connection.has_value(); }));
    EXPECT_TRUE(connection->isConnected());

    qint64 sendTookMs = -1;
    const Answered pinged = sendAndWait(ServiceBus::system, call("Ping"), sendTookMs);
    ASSERT_TRUE(pinged.reply);
    EXPECT_EQ(pinged.reply->arguments().value(0).toString(), u"pong");

    test::StallWatch stalls;
    const Answered hung = sendAndWait(ServiceBus::system, call("Hang"), sendTookMs);
    ASSERT_TRUE(hung.reply);
    EXPECT_EQ(hung.reply->type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(hung.afterMs, kFallbackWithinMs);
    EXPECT_LT(stalls.longestMs(), kLongestStallMs);

    QElapsedTimer clock;
    clock.start();
    const auto unanswered = onAQueue<QDBusMessage>([] { return ServiceCall::wait(ServiceBus::system, call("Hang")); });
    ASSERT_TRUE(unanswered) << "the queue waited without end";
    EXPECT_EQ(unanswered->type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(clock.elapsed(), kFallbackWithinMs);
    const auto answered = onAQueue<QDBusMessage>([] { return ServiceCall::wait(ServiceBus::system, call("Ping")); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->arguments().value(0).toString(), u"pong");

    // Calls waited for together: a silent service holds them all for one limit.
    clock.restart();
    const auto answers = onAQueue<QList<QDBusMessage>>([] {
        return ServiceCall::waitAll(ServiceBus::system,
                                    {call("Hang"), call("Ping"), call("Hang"), call("Hang"), call("Hang")});
    });
    ASSERT_TRUE(answers) << "the queue waited without end";
    EXPECT_LT(clock.elapsed(), kFallbackWithinMs);
    ASSERT_EQ(answers->size(), 5);
    EXPECT_EQ(answers->at(0).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(answers->at(1).arguments().value(0).toString(), u"pong") << "in the order asked";
    EXPECT_EQ(answers->at(4).type(), QDBusMessage::ErrorMessage);
}

// Waiters die on their own thread while the bus is being connected, one after
// another: each one alive when it settles hears of it once, and none is
// handed the connection after it is gone.
TEST(ServiceCall, AWaiterThatDiesWhileTheBusConnectsIsNeverAnswered) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus system(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(system.isRunning());

    class Churn : public QThread {
    public:
        std::atomic<bool> settled = false;
        int alive = 0;
        int heard = 0;

    protected:
        void run() override {
            constexpr size_t kKeptAlive = 64;
            constexpr int kMostMade = 200'000;
            std::deque<std::unique_ptr<QObject>> waiters;
            for (int made = 0; !settled && made < kMostMade; ++made) {
                waiters.push_back(std::make_unique<QObject>());
                ServiceCall::whenConnected(ServiceBus::system, waiters.back().get(),
                                           [this](QDBusConnection) { ++heard; });
                if (waiters.size() > kKeptAlive) waiters.pop_front();
            }
            alive = int(waiters.size());
            test::spinUntil([this] { return heard >= alive; });
        }
    } churn;
    QObject watcher;
    ServiceCall::whenConnected(ServiceBus::system, &watcher, [&](QDBusConnection) { churn.settled = true; });
    churn.start();
    ASSERT_TRUE(test::spinUntil([&] { return churn.settled.load(); }));
    ASSERT_TRUE(churn.wait(QDeadlineTimer(30'000)));
    EXPECT_EQ(churn.heard, churn.alive);
}

// A waiter's guard (a hook on its destruction that makes it wait for the bus)
// is let go by the bus's thread once the bus settles; from then on the
// waiter's destruction no longer waits. So the connection must be queued to
// the waiter by then, for that destruction to take it along: queued after, it
// reached a freed waiter, at the latest as the application object cleared
// the main thread's queue at exit.
TEST(ServiceCall, AWaitersConnectionIsQueuedBeforeItsGuardGoes) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus system(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(system.isRunning());

    class Waiter : public QObject {
    public:
        std::weak_ptr<int> handOver;
        std::mutex mutex;
        std::condition_variable guardGoes;
        bool guardWent = false;
        bool queuedBefore = false;

    protected:
        void disconnectNotify(const QMetaMethod& signal) override {
            if (signal != QMetaMethod::fromSignal(&QObject::destroyed) || QThread::currentThread() == thread()) return;
            // What the waiter's destruction would do now: drop what is queued to it.
            QCoreApplication::removePostedEvents(this);
            const std::lock_guard lock(mutex);
            queuedBefore = handOver.expired();
            guardWent = true;
            guardGoes.notify_all();
        }
    } waiter;
    // Held by the hand-over alone: gone once it has run or was dropped.
    auto handOver = std::make_shared<int>();
    waiter.handOver = handOver;
    ServiceCall::whenConnected(ServiceBus::system, &waiter, [handOver](QDBusConnection) {});
    handOver.reset();

    // The main thread runs no event meanwhile: a hand-over queued to the waiter stays queued.
    std::unique_lock lock(waiter.mutex);
    ASSERT_TRUE(waiter.guardGoes.wait_for(lock, 20s, [&] { return waiter.guardWent; }));
    EXPECT_TRUE(waiter.queuedBefore) << "the connection was queued only after the guard went";
}

}  // namespace
}  // namespace vantle::platform
