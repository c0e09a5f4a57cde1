#include "tools/stress_duel_service.h"

#include "tools/duel_peer_connection.h"
#include "tools/duel_room_key.h"

#include "support/avahi_stand_in.h"
#include "support/build_paths.h"
#include "support/duel_log.h"
#include "support/event_loop.h"
#include "support/main_thread_watch.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_service_host.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vantle {
namespace {

using DuelPhase = StressDuelService::Phase;

// A stuck responder costs the duel a few seconds, not the library's 25 s a call.
constexpr int kFallbackWithinMs = 5000;
// The longest the main thread may be held without the user seeing it stall.
constexpr qint64 kUnnoticedMs = 500;

StressDuelService::Inputs machine() {
    return {
        [] { return 50.0; },
        [] { return 50.0; },
        [] { return false; },
        [] {},
        [] {},
        [] { return false; },
        [](QObject*, const std::function<void(const QString&)>& answer) { answer(QStringLiteral("alpha")); },
        [] { return true; },
    };
}

// Discovery on, as in the program; free ports and a short race.
StressDuelService::Setup discovering(quint16 peerPort = 0) {
    StressDuelService::Setup setup;
    setup.listenPort = 0;
    setup.peerPort = peerPort;
    setup.raceMs = 300;
    return setup;
}

// The duel beside an avahi-daemon that is stuck: on a system bus of the
// test's own, org.freedesktop.Avahi is held by a service that never answers,
// so each of the library's calls waits its 25 s.
class DuelSilentResponder : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
        avahi.emplace(bus.address(), QStringLiteral("org.freedesktop.Avahi"));
        ASSERT_TRUE(avahi->isRegistered());
    }

    // The responder has the library's first call, unanswered.
    bool stuck() {
        return test::spinUntil([this] { return avahi->calls() > 0; });
    }

    test::PrivateBus bus{test::PrivateBus::Kind::System, test::PrivateBus::Activation::None};
    std::optional<test::SilentServiceHost> avahi;
};

TEST_F(DuelSilentResponder, HostAndJoinKeepTheMainThreadAndDuelOnThisComputerWithinTheBound) {
    test::MainThreadWatch watch;
    StressDuelService host(machine(), discovering());
    host.host();
    ASSERT_TRUE(test::spinUntil([&] { return host.listeningPort() != 0; }));
    ASSERT_TRUE(stuck());
    const QString code = host.roomCode();
    // Callers are taken while the responder is asked.
    EXPECT_EQ(host.statusText(), "Hosting " + code + " — waiting for peer on LAN…");
    const QString port = QString::number(host.listeningPort());
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return host.statusText() ==
                   "Hosting " + code + " · port " + port + " · LAN discovery unavailable: join from this computer";
        },
        kFallbackWithinMs))
        << host.statusText().toStdString();

    // The joiner's browse waits behind the stuck registration, and is given up on as well.
    QStringList joinerSaid;
    StressDuelService joiner(machine(), discovering(host.listeningPort()));
    QObject::connect(&joiner, &StressDuelService::statusTextChanged, [&] { joinerSaid << joiner.statusText(); });
    joiner.join(code);
    EXPECT_EQ(joiner.statusText(), "Looking for " + code + " on LAN…");
    ASSERT_TRUE(test::spinUntil(
        [&] { return joinerSaid.contains("LAN discovery unavailable — trying localhost:" + port + "…"); },
        kFallbackWithinMs))
        << joinerSaid.join(" / ").toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return joiner.phase() == DuelPhase::done && host.phase() == DuelPhase::done; }));
    EXPECT_EQ(joiner.winnerText(), host.winnerText());
    EXPECT_LT(watch.longestGapMs(), kUnnoticedMs);
}

TEST_F(DuelSilentResponder, AServiceGoesAtOnceWhileTheResponderHoldsItsCall) {
    test::MainThreadWatch watch;
    {
        StressDuelService joiner(machine(), discovering(1));  // nothing listens on port 1
        joiner.join("ABC234");
        ASSERT_TRUE(stuck());
        EXPECT_EQ(joiner.statusText(), "Looking for ABC234 on LAN…");
    }
    {
        StressDuelService host(machine(), discovering());
        host.host();
        ASSERT_TRUE(test::spinUntil([&] { return host.listeningPort() != 0; }));
        // Queued behind the first call, still held.
        EXPECT_EQ(avahi->calls(), 1);
        host.reset();
        EXPECT_EQ(host.statusText(), "Idle");
    }
    EXPECT_LT(watch.longestGapMs(), kUnnoticedMs);
}

// SIGTERM ends a joiner within 5 s, as it ends the program, while the
// responder still holds the library's call.
TEST_F(DuelSilentResponder, TerminationIsNotHeldByTheCallTheResponderHolds) {
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(test::duelPeerPath(), {"join", "ABC234", "--peer-port", "1"});  // nothing listens on port 1
    ASSERT_TRUE(peer.waitForStarted());
    ASSERT_TRUE(stuck());
    peer.terminate();
    const QDeadlineTimer quitting(5000);
    ASSERT_TRUE(test::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 60'000));
    EXPECT_FALSE(quitting.hasExpired()) << "SIGTERM took over 5 s";
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
}

// The duel beside a responder that announces the rooms the test tells it of.
class DuelAnnouncingResponder : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
        avahi.emplace(bus.address());
        ASSERT_TRUE(avahi->isRegistered());
    }

    test::PrivateBus bus{test::PrivateBus::Kind::System, test::PrivateBus::Activation::None};
    std::optional<test::AvahiStandIn> avahi;
};

// A host on this computer that takes every call and says nothing until it
// hangs up.
struct HoldingHost {
    HoldingHost() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* call = server.nextPendingConnection()) calls.push_back(call);
        });
    }
    // The joiner's hello is in.
    bool heardHello() {
        return test::spinUntil([this] { return calls.size() == 1 && calls.front()->bytesAvailable() > 0; });
    }
    QTcpServer server;
    std::vector<QTcpSocket*> calls;
};

// A joiner has two calls at once: its call to this computer, held by its
// host, and one to the room found on the network, where nothing listens. The
// second fails the join; the first host hangs up only then, before the
// joiner's proof, and is not called again under the failed duel.
TEST_F(DuelAnnouncingResponder, AJoinThatFailedCallsNoHostAgain) {
    test::DuelLog log;
    HoldingHost host;
    auto setup = discovering(host.server.serverPort());
    setup.localFallbackMs = 0;
    setup.helloLimitMs = 60'000;
    StressDuelService joiner(machine(), setup);
    joiner.join("ABC234");
    ASSERT_TRUE(host.heardHello()) << avahi->calls().join(' ').toStdString();
    const QPointer<DuelPeerConnection> held = joiner.findChild<DuelPeerConnection*>();
    ASSERT_TRUE(held);

    avahi->announce(StressDuelService::instanceName(DuelRoomKey::derive("ABC234")), StressDuelService::serviceType,
                    QHostAddress::LocalHost, 1);  // nothing listens on port 1
    ASSERT_TRUE(test::spinUntil([&] { return joiner.phase() == DuelPhase::failed; }))
        << avahi->calls().join(' ').toStdString();
    const QString failure = joiner.statusText();
    EXPECT_TRUE(failure.startsWith("Connection failed: ")) << failure.toStdString();
    ASSERT_TRUE(held);

    bool cut = false;
    QObject::connect(held, &DuelPeerConnection::cutShort, [&] { cut = true; });
    host.calls.front()->abort();
    ASSERT_TRUE(test::spinUntil([&] { return cut; }));
    // A call again would be due by now, and made on the spot.
    ASSERT_TRUE(test::spinPastTimersDueWithin(StressDuelService::kCallAgainMs));
    ASSERT_TRUE(test::spinUntil([&] { return held.isNull(); }));
    EXPECT_EQ(joiner.findChild<DuelPeerConnection*>(), nullptr);
    EXPECT_EQ(joiner.phase(), DuelPhase::failed);
    EXPECT_EQ(joiner.statusText(), failure);
    joiner.reset();
    EXPECT_EQ(test::DuelLog::lines().filter("called again"), QStringList());
    EXPECT_EQ(host.calls.size(), 1U);
}

}  // namespace
}  // namespace vantle
