#include "tools/stress_duel_service.h"

#include "tools/duel_handshake.h"
#include "tools/duel_line_reader.h"
#include "tools/duel_message.h"
#include "tools/duel_peer_connection.h"
#include "platform/process_runner.h"

#include "support/duel_log.h"
#include "support/event_loop.h"
#include "support/own_process.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sched.h>

#include <memory>
#include <optional>

namespace vantle {
namespace {

using DuelPhase = StressDuelService::Phase;

// A joiner the host hung up on calls again well within what a person waits
// for the race to begin.
constexpr qint64 kCalledAgainWithinMs = 2000;

// What one duel side reads of its machine, and the stress load it drives.
struct Machine {
    double temperature = 50;
    double usage = 80;
    bool stressRunning = false;
    bool benchmarkRunning = false;
    bool muted = false;
    int starts = 0;
    int stops = 0;
    QString name = "alpha";
    bool prerelease = true;

    StressDuelService::Inputs inputs() {
        return {
            [this] { return temperature; },
            [this] { return usage; },
            [this] { return stressRunning; },
            [this] {
                ++starts;
                if (!muted) stressRunning = true;
            },
            [this] {
                ++stops;
                stressRunning = false;
            },
            [this] { return benchmarkRunning; },
            [this](QObject*, const auto& answer) { answer(name); },
            [this] { return prerelease; },
        };
    }
};

StressDuelService::Setup quick(quint16 peerPort = 0) {
    StressDuelService::Setup setup;
    setup.listenPort = 0;
    setup.peerPort = peerPort;
    setup.discovery = false;
    setup.raceMs = 300;
    setup.sampleMs = 40;
    setup.peerWaitMs = 3000;
    setup.localFallbackMs = 100;
    setup.joinLimitMs = 15000;
    setup.helloLimitMs = 3000;
    return setup;
}

// A hosting service on a free loopback port.
struct Host {
    explicit Host(StressDuelService::Setup setup = quick()) : service(machine.inputs(), setup) {}
    // The room opens once its key is made, off the main thread.
    bool start() {
        service.host();
        return test::spinUntil([this] { return service.listeningPort() != 0; }) &&
               service.phase() == DuelPhase::hosting;
    }
    Machine machine;
    StressDuelService service;
};

// A client written by hand: it may skip the hello, prove a code or hold its
// proof back, and send any bytes.
struct ScriptedPeer {
    ScriptedPeer(quint16 port, const QString& code, bool proves = true)
        : ScriptedPeer(port, DuelRoomKey::derive(code), proves) {}
    ScriptedPeer(quint16 port, const DuelRoomKey& key, bool proves)
        : handshake(key, DuelHandshake::Role::joiner), proves(proves) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Read only once our own hello is out, as the real peer does.
    void read() {
        if (!saidHello) return;
        for (const QByteArray& line : reader.append(socket.readAll())) {
            const auto message = DuelMessage::parse(line);
            if (!message) continue;
            if (const auto* hello = std::get_if<DuelMessage::Hello>(&*message)) {
                heardHello = true;
                const auto proof = handshake.receiveHello(hello->nonce);
                if (proof && proves) socket.write(*proof);
            } else if (const auto* proof = std::get_if<DuelMessage::Proof>(&*message)) {
                sawProof = true;
                handshake.receiveProof(proof->mac);
            } else {
                results.push_back(std::get<DuelResultPayload>(*message));
            }
        }
    }
    bool connected() {
        return test::spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Our hello is out, and the host's is in.
    bool sayHello() {
        if (!connected()) return false;
        socket.write(handshake.helloLine());
        socket.flush();
        saidHello = true;
        read();
        return test::spinUntil([this] { return heardHello; });
    }
    bool sendHello() {
        return sayHello() && test::spinUntil([this] { return handshake.isVerified(); });
    }
    bool droppedByPeer(int timeoutMs = 10000) {
        return test::spinUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket socket;
    DuelHandshake handshake;
    DuelLineReader reader;
    bool proves;
    bool saidHello = false;
    bool heardHello = false;
    bool sawProof = false;
    std::vector<DuelResultPayload> results;
};

// A caller from `from`, any address of the loopback net, that says nothing.
struct SilentCaller {
    SilentCaller(const QString& from, quint16 port) {
        socket.bind(QHostAddress(from));
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { heard += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // The host's hello says it took the caller on.
    bool takenOn() {
        return test::spinUntil([this] { return !heard.isEmpty(); });
    }
    bool dropped() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket socket;
    QByteArray heard;
};

// A host written by hand: one that knows the room's key answers a joiner's
// proof with its own; one that copied a room's announced name but not its
// code answers with one of its own making. It may hang up on its first call
// at once, before its hello, or once it has the joiner's proof, or not take
// calls until told to.
struct HandMadeHost {
    // answeredLate: the proof's answer waits in lateAnswer for the test to send.
    // untaken: its queue of calls is full (of calls it does not count), so
    // the system drops a caller's first try unanswered, until takeCalls().
    enum class FirstCall { answered, cutAtOnce, unanswered, cutAfterProof, answeredLate, untaken };
    explicit HandMadeHost(std::optional<DuelRoomKey> key = std::nullopt, FirstCall first = FirstCall::answered) {
        if (first == FirstCall::untaken) server.setListenBacklogSize(1);
        server.listen(QHostAddress::LocalHost);
        if (first == FirstCall::untaken) {
            server.pauseAccepting();
            // The system queues one call more than the backlog.
            for (QTcpSocket& filler : fillers) {
                filler.connectToHost(QHostAddress::LocalHost, server.serverPort());
                filler.waitForConnected(20'000);
            }
        }
        QObject::connect(&server, &QTcpServer::newConnection, [this, key, first] {
            socket = server.nextPendingConnection();
            for (const QTcpSocket& filler : fillers) {
                if (socket->peerPort() == filler.localPort()) return;
            }
            ++calls;
            if (calls == 1) sinceFirstCall.start();
            if (calls == 2) secondCallAfterMs = sinceFirstCall.elapsed();
            if (calls == 1 && first == FirstCall::cutAtOnce) {
                socket->abort();
                return;
            }
            if (calls == 1 && first == FirstCall::unanswered) return;
            const bool cutAfterProof = calls == 1 && first == FirstCall::cutAfterProof;
            const bool answersLate = calls == 1 && first == FirstCall::answeredLate;
            handshake = std::make_unique<DuelHandshake>(key.value_or(DuelRoomKey::derive("ZZZZZZ")),
                                                        DuelHandshake::Role::host);
            socket->write(handshake->helloLine());
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket = socket, key, cutAfterProof, answersLate] {
                for (const QByteArray& line : reader.append(socket->readAll())) {
                    heard += line;
                    const auto message = DuelMessage::parse(line);
                    if (!message) continue;
                    if (const auto* hello = std::get_if<DuelMessage::Hello>(&*message)) {
                        handshake->receiveHello(hello->nonce);
                    } else if (const auto* proof = std::get_if<DuelMessage::Proof>(&*message)) {
                        answered = true;
                        if (cutAfterProof) {
                            socket->abort();
                            return;
                        }
                        const auto reply = handshake->receiveProof(proof->mac);
                        const QByteArray answer =
                            key && reply ? *reply : DuelMessage::proofLine(QByteArray(DuelMessage::kProofBytes, 'x'));
                        if (answersLate) {
                            lateAnswer = answer;
                            return;
                        }
                        socket->write(answer);
                    }
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, [this] { dropped = true; });
        });
    }
    void takeCalls() { server.resumeAccepting(); }
    QTcpServer server;
    QTcpSocket fillers[2];
    QTcpSocket* socket = nullptr;
    std::unique_ptr<DuelHandshake> handshake;
    DuelLineReader reader;
    int calls = 0;
    QElapsedTimer sinceFirstCall;
    qint64 secondCallAfterMs = -1;
    QByteArray heard;
    QByteArray lateAnswer;
    bool answered = false;
    bool dropped = false;
};

QByteArray resultLine(const QString& hostName, double score, double peak) {
    DuelResultPayload result;
    result.code = "ZZZZZZ";
    result.hostName = hostName;
    result.score = score;
    result.peakTemp = peak;
    result.avgCPU = 50;
    result.duration = 8;
    return *result.encodedLine();
}

TEST(StressDuelRoom, CodesAreDrawnFromTheAlphabetAndMatchedExactly) {
    for (int i = 0; i < 200; ++i) {
        const QString code = StressDuelService::drawRoomCode();
        ASSERT_EQ(code.size(), 6);
        for (const QChar c : code) ASSERT_TRUE(StressDuelService::codeAlphabet.contains(c)) << code.toStdString();
    }
    EXPECT_EQ(StressDuelService::normalizedCode("  abc234 \n"), "ABC234");

    // The announced name hides the code; a name that spells a code is no room.
    const DuelRoomKey key = DuelRoomKey::derive("ABC234");
    const QString name = StressDuelService::instanceName(key);
    EXPECT_TRUE(name.startsWith("kelvas-duel-"));
    EXPECT_FALSE(name.contains("ABC234", Qt::CaseInsensitive));
    EXPECT_TRUE(StressDuelService::isRoom(name, key));
    EXPECT_TRUE(StressDuelService::isRoom(name.toUpper(), key));
    const QString spoofs[] = {"kelvas-duel-ABC234", name + "0", name.chopped(1), "x" + name,
                              StressDuelService::instanceName(DuelRoomKey::derive("ABC235"))};
    for (const QString& spoof : spoofs) EXPECT_FALSE(StressDuelService::isRoom(spoof, key)) << spoof.toStdString();
    EXPECT_FALSE(StressDuelService::isRoom("kelvas-duel-SPOOF9", DuelRoomKey::derive("SPOOF9")));
}

TEST(StressDuelRoom, OnlyPeersOnThisLinkOrAPrivateNetworkMayConnect) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},          {"::1", true},          {"10.1.2.3", true},
        {"172.16.0.9", true},         {"172.31.255.1", true}, {"192.168.1.20", true},
        {"169.254.10.1", true},       {"fe80::1", true},      {"fd12:3456::1", true},
        {"::ffff:192.168.1.2", true}, {"8.8.8.8", false},     {"172.32.0.1", false},
        {"100.64.0.1", false},        {"2001:db8::1", false}, {"::ffff:8.8.8.8", false},
        {"11.0.0.1", false},
    };
    for (const auto& [address, local] : cases) {
        EXPECT_EQ(StressDuelService::isLocalPeer(QHostAddress(QString::fromLatin1(address))), local) << address;
    }
}

TEST(StressDuelVerdict, ScoresDecideWithAOnePointMarginAndPeaksWithHalfADegree) {
    auto result = [](double score, double peak) {
        DuelResultPayload r;
        r.score = score;
        r.peakTemp = peak;
        return r;
    };
    struct Case {
        DuelResultPayload local, peer;
        const char* verdict;
    };
    const Case cases[] = {
        {result(850, 50), result(640, 60), "You win · You stayed cooler (50° vs 60°)"},
        {result(640, 60), result(850, 50), "Peer wins · Peer stayed cooler (50° vs 60°)"},
        {result(700, 60), result(701, 60.5), "Draw · Temps tied"},
        {result(702.5, 60), result(701, 61), "You win · You stayed cooler (60° vs 61°)"},
        {result(700, 60.6), result(700, 60), "Draw · Peer stayed cooler (60° vs 61°)"},
    };
    for (const Case& c : cases) EXPECT_EQ(StressDuelService::verdict(c.local, c.peer), c.verdict);
}

TEST(StressDuelService, TwoPeersOnLoopbackRaceAndAgreeOnTheVerdict) {
    Host host;
    host.machine.name = "alpha";
    ASSERT_TRUE(host.start());
    EXPECT_EQ(host.service.statusText(), "Hosting " + host.service.roomCode() + " · port " +
                                             QString::number(host.service.listeningPort()) +
                                             " · LAN discovery unavailable: join from this computer");
    Machine joinMachine{.temperature = 60, .usage = 60, .name = "beta"};
    StressDuelService joiner(joinMachine.inputs(), quick(host.service.listeningPort()));
    joiner.join("  " + host.service.roomCode().toLower() + "\n");
    EXPECT_EQ(joiner.phase(), DuelPhase::joining);
    EXPECT_EQ(joiner.roomCode(), host.service.roomCode());

    ASSERT_TRUE(
        test::spinUntil([&] { return host.service.phase() == DuelPhase::done && joiner.phase() == DuelPhase::done; }));
    // 80 % and 50 °C make 850 points; 60 % and 60 °C make 640.
    EXPECT_EQ(host.service.winnerText(), "You win · You stayed cooler (50° vs 60°)");
    EXPECT_EQ(joiner.winnerText(), "Peer wins · Peer stayed cooler (50° vs 60°)");
    EXPECT_EQ(host.service.statusText(), host.service.winnerText());
    EXPECT_EQ(host.service.peerResult()->hostName, "beta");
    EXPECT_EQ(joiner.peerResult()->hostName, "alpha");
    EXPECT_EQ(host.service.localResult()->score, 850);
    EXPECT_EQ(host.service.localResult()->duration, 8);
    EXPECT_EQ(joiner.localResult()->code, host.service.roomCode());
    // Each race started its load and stopped it.
    EXPECT_EQ(host.machine.starts, 1);
    EXPECT_EQ(host.machine.stops, 1);
    EXPECT_EQ(joinMachine.starts, 1);
    EXPECT_EQ(joinMachine.stops, 1);
    EXPECT_FALSE(host.machine.stressRunning || joinMachine.stressRunning);
    EXPECT_EQ(host.service.listeningPort(), 0);
}

TEST(StressDuelService, AWrongCodeOrAStrangerGetsNothingAndStartsNoLoad) {
    Host host;
    ASSERT_TRUE(host.start());
    const quint16 port = host.service.listeningPort();
    QString wrong = host.service.roomCode();
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';

    Machine joinMachine;
    StressDuelService joiner(joinMachine.inputs(), quick(port));
    joiner.join(wrong);
    ASSERT_TRUE(test::spinUntil([&] { return joiner.statusText().contains("not confirmed"); }));
    EXPECT_EQ(joiner.statusText(), "Room " + wrong + " was not confirmed by the peer — check the code");
    EXPECT_EQ(joiner.phase(), DuelPhase::joining);

    // A stranger that sends a result without the hello is dropped unanswered.
    ScriptedPeer stranger(port, host.service.roomCode());
    ASSERT_TRUE(stranger.connected());
    stranger.socket.write(resultLine("stranger", 9999, 1));
    EXPECT_TRUE(stranger.droppedByPeer());
    EXPECT_TRUE(stranger.results.empty());

    // One that says nothing is dropped when the hello's time is up.
    Host quiet([] {
        auto setup = quick();
        setup.helloLimitMs = 200;
        return setup;
    }());
    ASSERT_TRUE(quiet.start());
    ScriptedPeer silent(quiet.service.listeningPort(), quiet.service.roomCode());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.droppedByPeer());

    for (const Machine* machine : {&host.machine, &joinMachine, &quiet.machine}) {
        EXPECT_EQ(machine->starts, 0);
        EXPECT_FALSE(machine->stressRunning);
    }
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
    EXPECT_FALSE(host.service.peerResult());

    // The room is still open to the peer that knows the code.
    ScriptedPeer friendPeer(port, host.service.roomCode());
    ASSERT_TRUE(friendPeer.sendHello());
    EXPECT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
}

TEST(StressDuelService, TheHostProvesNothingToACallerThatHasNotProvedFirst) {
    struct Case {
        const char* name;
        bool rightCode;
        bool proves;
    };
    const Case cases[] = {
        {"says hello and holds its proof back", true, false},
        {"proves another code", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto setup = quick();
        setup.helloLimitMs = 300;
        Host host(setup);
        ASSERT_TRUE(host.start());
        QString code = host.service.roomCode();
        if (!c.rightCode) code[0] = code[0] == 'A' ? 'B' : 'A';
        ScriptedPeer caller(host.service.listeningPort(), code, c.proves);
        ASSERT_TRUE(caller.sayHello());
        ASSERT_TRUE(caller.droppedByPeer());
        // Nothing it could test guesses of the code against.
        EXPECT_FALSE(caller.sawProof);
        EXPECT_EQ(host.machine.starts, 0);
        EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
    }
}

TEST(StressDuelService, AJoinerDropsAHostThatCannotProveTheCode) {
    HandMadeHost impostor;
    Machine machine;
    StressDuelService joiner(machine.inputs(), quick(impostor.server.serverPort()));
    joiner.join("ABC234");
    ASSERT_TRUE(test::spinUntil([&] { return impostor.dropped; }));
    EXPECT_TRUE(impostor.answered) << "the joiner proves first";
    EXPECT_EQ(joiner.statusText(), "Room ABC234 was not confirmed by the peer — check the code");
    EXPECT_EQ(joiner.phase(), DuelPhase::joining);
    EXPECT_EQ(machine.starts, 0);
    EXPECT_FALSE(impostor.heard.contains("result"));
}

// A host making room under a flood may drop a caller before its hello came,
// or be too busy to take the call or answer in time: the joiner calls again.
// One that hangs up on the joiner's proof turned the code down, and is not
// called again.
TEST(StressDuelService, AJoinerCallsAgainOnlyWhenTheHostHungUpBeforeItsProof) {
    const DuelRoomKey key = DuelRoomKey::derive("ABC234");
    const struct {
        const char* name;
        HandMadeHost::FirstCall first;
        int calls;  // the host took
    } cases[] = {
        {"hung up at once", HandMadeHost::FirstCall::cutAtOnce, 2},
        {"said nothing in time", HandMadeHost::FirstCall::unanswered, 2},
        {"took no call in time", HandMadeHost::FirstCall::untaken, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeHost host(key, c.first);
        Machine machine;
        auto setup = quick(host.server.serverPort());
        setup.helloLimitMs = 300;
        StressDuelService joiner(machine.inputs(), setup);
        joiner.join("ABC234");
        if (c.first == HandMadeHost::FirstCall::untaken) {
            // The system would try the first call again only seconds later: the joiner lets it go.
            QPointer<DuelPeerConnection> call;
            ASSERT_TRUE(test::spinUntil([&] { return (call = joiner.findChild<DuelPeerConnection*>()) != nullptr; }));
            ASSERT_TRUE(test::spinUntil([&] { return call.isNull(); }));
            host.takeCalls();
        }
        ASSERT_TRUE(test::spinUntil([&] { return joiner.phase() == DuelPhase::racing; }));
        EXPECT_EQ(host.calls, c.calls);
        if (c.first != HandMadeHost::FirstCall::untaken) {
            EXPECT_LT(host.secondCallAfterMs, setup.helloLimitMs + kCalledAgainWithinMs);
        }
    }
    {
        SCOPED_TRACE("hung up on the proof");
        HandMadeHost host(key, HandMadeHost::FirstCall::cutAfterProof);
        Machine machine;
        StressDuelService joiner(machine.inputs(), quick(host.server.serverPort()));
        joiner.join("ABC234");
        ASSERT_TRUE(test::spinUntil(
            [&] { return joiner.statusText() == "Room ABC234 was not confirmed by the peer — check the code"; }));
        EXPECT_TRUE(host.answered);
        // A call again would be due by now.
        ASSERT_TRUE(test::spinPastTimersDueWithin(StressDuelService::kCallAgainMs));
        EXPECT_EQ(host.calls, 1);
        EXPECT_EQ(joiner.phase(), DuelPhase::joining);
    }
}

// A busy host may race on the joiner's proof before its answer goes out: a
// joiner that gave up on it then would leave the host racing nobody.
TEST(StressDuelService, AJoinerWaitsPastTheHellosTimeForTheAnswerToItsProof) {
    HandMadeHost host(DuelRoomKey::derive("ABC234"), HandMadeHost::FirstCall::answeredLate);
    Machine machine;
    auto setup = quick(host.server.serverPort());
    setup.helloLimitMs = 300;
    StressDuelService joiner(machine.inputs(), setup);
    joiner.join("ABC234");
    ASSERT_TRUE(test::spinUntil([&] { return !host.lateAnswer.isEmpty(); }));
    ASSERT_TRUE(test::spinPastTimersDueWithin(setup.helloLimitMs));
    host.socket->write(host.lateAnswer);
    EXPECT_TRUE(test::spinUntil([&] { return joiner.phase() == DuelPhase::racing; }));
    EXPECT_EQ(host.calls, 1);
    EXPECT_FALSE(host.dropped);
}

// A call again queued before the join ended, or before a new join began,
// stays unmade: only the join under way calls, with its own key.
TEST(StressDuelService, AJoinersCallAgainDiesWithItsJoin) {
    const struct {
        const char* name;
        bool joinsAgain;
    } cases[] = {{"reset", false}, {"joined again", true}};
    const DuelRoomKey key = DuelRoomKey::derive("ABC234");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeHost host(key, HandMadeHost::FirstCall::cutAtOnce);
        Machine machine;
        StressDuelService joiner(machine.inputs(), quick(host.server.serverPort()));
        joiner.join("ABC234");
        DuelPeerConnection* call = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (call = joiner.findChild<DuelPeerConnection*>()) != nullptr; }));
        const QPointer<DuelPeerConnection> firstCall = call;
        // Held, so the new join's key cannot come before the old call again is due.
        QThreadPool& pool = *QThreadPool::globalInstance();
        QSemaphore held;
        const int threads = pool.maxThreadCount();
        bool cut = false;
        // After the service's own handler, which queued the call again.
        QObject::connect(call, &DuelPeerConnection::cutShort, &joiner, [&] {
            cut = true;
            for (int i = 0; i < threads; ++i) pool.start([&held] { held.acquire(); });
            if (c.joinsAgain) {
                joiner.join("ABC234");
            } else {
                joiner.reset();
            }
        });
        ASSERT_TRUE(test::spinUntil([&] { return cut; }));
        ASSERT_TRUE(test::spinPastTimersDueWithin(StressDuelService::kCallAgainMs));
        // A call made now would be the joiner's one connection: the new join's key is held.
        ASSERT_TRUE(test::spinUntil([&] { return firstCall.isNull(); }));
        EXPECT_EQ(joiner.findChild<DuelPeerConnection*>(), nullptr);
        EXPECT_EQ(host.calls, 1);
        held.release(threads);
        pool.waitForDone();
        if (c.joinsAgain) {
            EXPECT_TRUE(test::spinUntil([&] { return joiner.phase() == DuelPhase::racing; }));
            EXPECT_EQ(host.calls, 2);
        } else {
            ASSERT_TRUE(test::drainMainThread());
            EXPECT_EQ(joiner.phase(), DuelPhase::idle);
            EXPECT_EQ(host.calls, 1);
        }
    }
}

TEST(StressDuelService, RefusesResultsNoRaceCanGive) {
    Host host;
    ASSERT_TRUE(host.start());
    ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
    ASSERT_TRUE(peer.sendHello());
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
    QStringList taken;
    QObject::connect(&host.service, &StressDuelService::peerResultChanged, [&] {
        if (host.service.peerResult()) taken.append(host.service.peerResult()->hostName);
    });
    peer.socket.write(resultLine("boundless", 1e308, 60));
    peer.socket.write(resultLine("molten", 640, 1e308));
    peer.socket.write(resultLine("fair", 640, 60));
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::done; }));
    EXPECT_EQ(taken, QStringList{"fair"});
    EXPECT_EQ(host.service.winnerText(), "You win · You stayed cooler (50° vs 60°)");
}

// What a test needs of callers it makes by the dozen.
struct Callers {
    explicit Callers(quint16 port) : port(port) {}
    bool call(const QString& from) {
        silent.push_back(std::make_unique<SilentCaller>(from, port));
        return silent.back()->takenOn();
    }
    // The silent callers the host dropped, by the order they called in.
    std::vector<std::size_t> dropped() {
        test::drainMainThread();
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < silent.size(); ++i) {
            if (silent[i]->dropped()) indices.push_back(i);
        }
        return indices;
    }
    quint16 port;
    std::vector<std::unique_ptr<SilentCaller>> silent;
};
using Dropped = std::vector<std::size_t>;

// Callers that say nothing, from networks of many addresses: the room keeps
// 64 in all, and a newcomer takes the place of the oldest silent caller of
// the network (a /24) holding the most; of two holding as many, the one
// whose silent caller waited longer. One whose hello came keeps its place.
TEST(StressDuelService, SilentCallersPushOutTheCrowdedNetworksOldest) {
    auto setup = quick();
    setup.helloLimitMs = 120000;  // only the cap drops a caller here
    Host host(setup);
    ASSERT_TRUE(host.start());
    Callers callers(host.service.listeningPort());
    // The oldest of 127.0.0.0/24 said hello: it is being checked.
    ScriptedPeer checked(callers.port, host.service.roomCode(), false);
    ASSERT_TRUE(checked.sayHello());
    for (int i = 1; i <= 31; ++i) ASSERT_TRUE(callers.call(QStringLiteral("127.0.0.%1").arg(10 + i)));
    for (int i = 1; i <= 32; ++i) ASSERT_TRUE(callers.call(QStringLiteral("127.0.1.%1").arg(i)));
    EXPECT_EQ(callers.dropped(), Dropped{});

    // Both networks hold 32: the first's oldest silent caller goes.
    ASSERT_TRUE(callers.call("127.0.2.1"));
    ASSERT_TRUE(test::spinUntil([&] { return callers.silent[0]->dropped(); }));
    EXPECT_EQ(callers.dropped(), Dropped{0});
    // Now the second holds the most, even for a newcomer of the first.
    ASSERT_TRUE(callers.call("127.0.0.200"));
    ASSERT_TRUE(test::spinUntil([&] { return callers.silent[31]->dropped(); }));
    EXPECT_EQ(callers.dropped(), (Dropped{0, 31}));
    EXPECT_EQ(checked.socket.state(), QAbstractSocket::ConnectedState);

    // The peer that knows the code still gets in.
    ScriptedPeer friendPeer(callers.port, host.service.roomCode());
    ASSERT_TRUE(friendPeer.sendHello());
    EXPECT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
}

// A host that waits long for hellos, its places taken by callers being
// checked: each said hello and holds its proof back.
struct CheckedRoom {
    static StressDuelService::Setup patient() {
        auto setup = quick();
        setup.helloLimitMs = 120000;
        return setup;
    }
    bool open(int checkedCallers) {
        if (!host.start()) return false;
        port = host.service.listeningPort();
        for (int i = 0; i < checkedCallers; ++i) {
            checked.push_back(std::make_unique<ScriptedPeer>(port, anyKey, false));
            if (!checked.back()->sayHello()) return false;
        }
        return true;
    }
    Host host{patient()};
    const DuelRoomKey anyKey = DuelRoomKey::derive("ABC234");
    quint16 port = 0;
    std::vector<std::unique_ptr<ScriptedPeer>> checked;
};

// A room full of callers being checked turns a newcomer away rather than
// push out one of them, or the silent caller of a network holding fewer; a
// hello that came while the host was busy counts. A caller dropped before
// it proved the code goes at once, its hello unsent.
TEST(StressDuelService, CallersBeingCheckedKeepTheirPlaces) {
    CheckedRoom room;
    ASSERT_TRUE(room.open(62));
    Host& host = room.host;
    const quint16 port = room.port;
    const DuelRoomKey& anyKey = room.anyKey;
    SilentCaller neighbour("127.0.1.1", port);
    ASSERT_TRUE(neighbour.takenOn());

    // Two at once: the second pushes out the first before its hello left.
    SilentCaller first("127.0.0.2", port);
    ScriptedPeer last(port, anyKey, false);
    ASSERT_TRUE(test::spinUntil([&] { return first.dropped(); }));
    EXPECT_EQ(first.heard, QByteArray());
    ASSERT_TRUE(test::spinUntil([&] { return last.socket.bytesAvailable() > 0; }));

    // The last one's hello goes out as one more calls, before the host read it.
    ASSERT_TRUE(last.sayHello());
    SilentCaller late("127.0.0.3", port);
    ASSERT_TRUE(test::spinUntil([&] { return late.dropped(); }));
    EXPECT_EQ(late.heard, QByteArray());
    test::drainMainThread();
    EXPECT_FALSE(neighbour.dropped());
    EXPECT_EQ(last.socket.state(), QAbstractSocket::ConnectedState);
    for (const auto& caller : room.checked) EXPECT_EQ(caller->socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
}

// A flood writes the log one line per room, however many callers the host
// dropped or turned away.
TEST(StressDuelService, ARoomLogsTheCallersItDroppedOrTurnedAwayInOneLine) {
    test::DuelLog log;
    CheckedRoom room;
    ASSERT_TRUE(room.open(63));
    // The last place passes from each silent caller of 127.0.1.0/24 to the next.
    Callers callers(room.port);
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(callers.call(QStringLiteral("127.0.1.%1").arg(i)));
    // One of 127.0.0.0/24, holding more, pushes out nobody.
    std::vector<std::unique_ptr<SilentCaller>> late;
    for (int i = 1; i <= 20; ++i) {
        late.push_back(std::make_unique<SilentCaller>(QStringLiteral("127.0.0.%1").arg(100 + i), room.port));
        ASSERT_TRUE(test::spinUntil([&] { return late.back()->dropped(); }));
    }
    EXPECT_TRUE(test::spinUntil([&] { return callers.dropped().size() == 20; }));
    room.host.service.reset();
    EXPECT_EQ(
        test::DuelLog::lines(),
        QStringList({"no advertisement: off",
                     "dropped 20 silent callers to make room, turned away 20 while every place was being checked"}));
}

// Callers from outside the local networks are turned away at the door and
// counted: the room tells how many in one line when it closes.
TEST(StressDuelService, ARoomCountsTheCallersItRefusedInOneLine) {
    VANTLE_RUN_IN_OWN_PROCESS();
    // A loopback of our own, with a public address on it to call from.
    if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace";
    ASSERT_TRUE(platform::ProcessRunner::run("/usr/sbin/ip", {"link", "set", "lo", "up"}).succeeded());
    const QHostAddress outside("198.51.100.7");
    ASSERT_TRUE(platform::ProcessRunner::run("/usr/sbin/ip", {"addr", "add", outside.toString() + "/32", "dev", "lo"})
                    .succeeded());
    test::DuelLog log;
    Host host;
    ASSERT_TRUE(host.start());
    std::vector<std::unique_ptr<QTcpSocket>> strangers;
    for (int i = 0; i < 3; ++i) {
        strangers.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(strangers.back()->bind(outside));
        strangers.back()->connectToHost(outside, host.service.listeningPort());
        ASSERT_TRUE(test::spinUntil([&] { return strangers.back()->state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(strangers.back()->bytesAvailable(), 0) << "a stranger hears nothing, not even the hello";
    }
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
    host.service.reset();
    EXPECT_EQ(test::DuelLog::lines(),
              QStringList({"no advertisement: off",
                           "turned away 3 callers: gone, from outside the local networks or after the peer"}));
}

TEST(StressDuelService, ReadsAResultSplitOverReadsAndSkipsOverlongLines) {
    Host host;
    ASSERT_TRUE(host.start());
    ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
    ASSERT_TRUE(peer.sendHello());
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
    EXPECT_EQ(host.service.statusText(), "Duel running (8s)…");

    peer.socket.write(QByteArray(DuelLineReader::kMaxLineBytes + 10, '{') + "\n");
    const QByteArray line = resultLine("\u0007gamma\u202E", 100, 90);
    peer.socket.write(line.left(20));
    peer.socket.flush();
    test::spinFor(50);
    peer.socket.write(line.mid(20));
    ASSERT_TRUE(test::spinUntil([&] { return host.service.peerResult().has_value(); }));
    EXPECT_EQ(host.service.peerResult()->hostName, R"(\u{0007}gamma\u{202E})");
    EXPECT_EQ(host.service.phase(), DuelPhase::racing) << "the verdict waits for our own race";

    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::done; }));
    EXPECT_EQ(host.service.winnerText(), "You win · You stayed cooler (50° vs 90°)");
    ASSERT_TRUE(test::spinUntil([&] { return !peer.results.empty(); }));
    EXPECT_EQ(peer.results.front().hostName, "alpha");
    EXPECT_EQ(peer.results.front().score, 850);
}

TEST(StressDuelService, AThirdCallerIsTurnedAwayOnceThePeerIsIn) {
    Host host;
    ASSERT_TRUE(host.start());
    ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
    ASSERT_TRUE(peer.sendHello());
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, peer.socket.peerPort());
    EXPECT_TRUE(test::spinUntil([&] { return third.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(third.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(StressDuelService, APeerThatNeverAnswersLeavesTheSoloVerdict) {
    auto setup = quick();
    setup.peerWaitMs = 200;
    Host host(setup);
    ASSERT_TRUE(host.start());
    ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
    ASSERT_TRUE(peer.sendHello());
    ASSERT_TRUE(test::spinUntil([&] { return host.service.localResult().has_value(); }));
    EXPECT_EQ(host.service.statusText(), "Waiting for peer result…");
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::done; }));
    EXPECT_EQ(host.service.winnerText(), "No peer result (solo score 850)");
    EXPECT_FALSE(host.service.peerResult());
    EXPECT_TRUE(peer.droppedByPeer());
}

TEST(StressDuelService, TheRaceStopsOnlyTheLoadItStarted) {
    struct Case {
        const char* name;
        bool userStress;
        bool benchmark;
        bool muted;
        int starts;
        int stops;
        bool stressAfter;
    };
    const Case cases[] = {
        {"nothing running", false, false, false, 1, 1, false},
        {"the user's own stress run goes on", true, false, false, 0, 0, true},
        {"a benchmark adds no load", false, true, false, 0, 0, false},
        {"a muted start leaves nothing to stop", false, false, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.machine.stressRunning = c.userStress;
        host.machine.benchmarkRunning = c.benchmark;
        host.machine.muted = c.muted;
        ASSERT_TRUE(host.start());
        ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
        ASSERT_TRUE(peer.sendHello());
        ASSERT_TRUE(test::spinUntil([&] { return host.service.localResult().has_value(); }));
        EXPECT_EQ(host.machine.starts, c.starts);
        EXPECT_EQ(host.machine.stops, c.stops);
        EXPECT_EQ(host.machine.stressRunning, c.stressAfter);
    }
}

TEST(StressDuelService, ResetDuringARaceStopsItsLoadAndEverythingPending) {
    Host host;
    ASSERT_TRUE(host.start());
    ScriptedPeer peer(host.service.listeningPort(), host.service.roomCode());
    ASSERT_TRUE(peer.sendHello());
    ASSERT_TRUE(test::spinUntil([&] { return host.service.phase() == DuelPhase::racing; }));
    EXPECT_TRUE(host.machine.stressRunning);
    host.service.reset();
    EXPECT_FALSE(host.machine.stressRunning);
    EXPECT_EQ(host.service.phase(), DuelPhase::idle);
    EXPECT_EQ(host.service.statusText(), "Idle");
    EXPECT_TRUE(host.service.roomCode().isEmpty());
    EXPECT_TRUE(peer.droppedByPeer());
    test::spinPastTimersDueWithin(quick().raceMs);
    EXPECT_FALSE(host.service.localResult());
    EXPECT_EQ(host.service.phase(), DuelPhase::idle);
    EXPECT_EQ(host.machine.stops, 1);
}

TEST(StressDuelService, AJoinsTimersEndWithItAndShortCodesChangeOnlyTheStatus) {
    auto setup = quick(1);  // nothing listens on port 1
    setup.joinLimitMs = 300;
    Host host(setup);
    host.service.join("ABC234");
    ASSERT_EQ(host.service.phase(), DuelPhase::joining);
    // Hosting ends the join: its time limit no longer applies.
    ASSERT_TRUE(host.start());
    const QString code = host.service.roomCode();
    test::spinPastTimersDueWithin(setup.joinLimitMs);
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);

    for (const char* typed : {"ab2", "ABC23", "ABC2345", "   "}) {
        host.service.join(typed);
        EXPECT_EQ(host.service.statusText(), "Enter the 6-character room code");
        EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
        EXPECT_EQ(host.service.roomCode(), code);
    }

    // A join left alone times out.
    Machine machine;
    StressDuelService lonely(machine.inputs(), setup);
    lonely.join("ZZZZZZ");
    ASSERT_TRUE(test::spinUntil([&] { return lonely.phase() == DuelPhase::failed; }));
    EXPECT_EQ(lonely.statusText(), "Timed out waiting for peer (firewall / different LAN?)");
}

TEST(StressDuelService, TheRoomsKeyIsMadeOffTheMainThreadAndAResetDropsIt) {
    // With every pool thread held, no key comes however long the main loop runs.
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore held;
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i) pool.start([&held] { held.acquire(); });
    Host host;
    host.service.host();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);
    EXPECT_EQ(host.service.listeningPort(), 0);
    EXPECT_EQ(host.service.statusText(), "Hosting " + host.service.roomCode() + " — waiting for peer on LAN…");
    host.service.reset();
    {
        // A service may also go while its key is made.
        Machine machine;
        StressDuelService gone(machine.inputs(), quick());
        gone.join("ABC234");
    }
    held.release(threads);
    pool.waitForDone();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(host.service.phase(), DuelPhase::idle);
    EXPECT_EQ(host.service.listeningPort(), 0);
    EXPECT_EQ(host.service.statusText(), "Idle");

    // Made on the pool: once the pool is done, opening the room is all that
    // is left for the main loop. A key made there would queue the opening
    // behind the drain's marker.
    host.service.host();
    pool.waitForDone();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_NE(host.service.listeningPort(), 0);
    EXPECT_EQ(host.service.phase(), DuelPhase::hosting);

    // A join looks once its key is made.
    Machine machine;
    StressDuelService joiner(machine.inputs(), quick(1));  // nothing listens on port 1
    joiner.join("ABC234");
    EXPECT_EQ(joiner.statusText(), "Looking for ABC234 on LAN…");
    EXPECT_TRUE(
        test::spinUntil([&] { return joiner.statusText() == "LAN discovery unavailable — trying localhost:1…"; }));
}

TEST(StressDuelService, HostingNeedsAPrereleaseBuildAndAFreePort) {
    Host release;
    release.machine.prerelease = false;
    release.service.host();
    EXPECT_EQ(release.service.phase(), DuelPhase::idle);
    EXPECT_EQ(release.service.listeningPort(), 0);

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    auto setup = quick();
    setup.listenPort = taken.serverPort();
    Host busy(setup);
    busy.service.host();
    ASSERT_TRUE(test::spinUntil([&] { return busy.service.phase() == DuelPhase::failed; }));
    EXPECT_TRUE(busy.service.statusText().startsWith("Could not listen: ")) << busy.service.statusText().toStdString();
}

}  // namespace
}  // namespace vantle
