/*
 * Runs a duel between two computers: both carry a CPU load for a fixed time, exchange results and
 * name a winner. The host draws a room code, listens and announces the room; the joiner browses
 * for it or tries this computer. Both derive a key from the code first, and each socket then has
 * to prove that key; the first proven connection becomes m_connection and starts the race.
 * decideWinner() closes the duel once both results are in or the wait is over. Late callbacks are
 * held off by m_phase, m_connection and m_keyRound, which teardown() moves on.
 */
#include "tools/stress_duel_service.h"

#include "foundation/build_channel.h"
#include "foundation/number_text.h"
#include "platform/host_name.h"
#include "platform/serial_queue.h"
#include "platform/service_advertisement.h"
#include "platform/service_browser.h"
#include "sampling/cpu_monitor.h"
#include "settings/developer_mode_store.h"
#include "tools/benchmark_runner.h"
#include "tools/duel_peer_connection.h"
#include "tools/stress_tester.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <algorithm>

namespace vantle {

namespace {

// Handshakes under way at once on a host, so that a host with many
// addresses cannot fill memory. A newcomer then takes the place of the oldest
// silent caller of the network holding the most, never of one holding fewer
// than its own: a host that floods from its own network only pushes itself
// out. A caller whose hello came is being checked and keeps its place.
constexpr std::size_t kMaxPending = 64;

void log(const QString& message) { DeveloperModeStore::shared().log(QStringLiteral("duel: ") + message, "app"); }

// An IPv4 caller may come as an IPv6-mapped address: one address, one share.
QHostAddress unmapped(const QHostAddress& address) {
    bool isIPv4 = false;
    // Also succeeds for an IPv4-mapped IPv6 address, which becomes plain IPv4; a genuine IPv6
    // address is returned unchanged.
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(v4) : address;
}

// Callers share the room by network, a /24 of IPv4 or a /64 of IPv6: a
// host takes more addresses of its own network as easily as one.
QHostAddress shareOf(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    // Clears the last octet: hosts 77 and 200 of one /24 both end in 0 and so count as one
    // network.
    if (isIPv4) return QHostAddress(v4 & 0xFFFFFF00U);
    Q_IPV6ADDR v6 = address.toIPv6Address();
    // The address has 16 bytes; the first 8 are the /64 prefix and stay, the rest become zero.
    std::fill(std::begin(v6.c) + 8, std::end(v6.c), quint8{0});
    return QHostAddress(v6);
}

}  // namespace

// The functions fill Inputs by position, so their order matters: temperature and usage swapped
// could still compile. The instance is not deleted, so its destructor does not run at exit.
StressDuelService& StressDuelService::shared() {
    // clang-format off
    static StressDuelService* instance = new StressDuelService(
        {
            [] { return CPUMonitor::shared().temperature(); },
            [] { return CPUMonitor::shared().totalUsage(); },
            [] { return StressTester::shared().isRunning(); },
            [] { StressTester::shared().start(); },
            [] { StressTester::shared().stop(); },
            [] { return BenchmarkRunner::shared().isRunning(); },
            platform::HostName::ask,
            [] { return BuildChannel::isPrerelease(); },
        },
        {});
    // clang-format on
    return *instance;
}

StressDuelService::StressDuelService(Inputs inputs, Setup setup, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_setup(setup) {
    // m_samples is left out because it has to repeat through the race; the other four fire once
    // per start.
    for (QTimer* timer : {&m_localFallback, &m_joinLimit, &m_raceEnd, &m_verdictWait}) timer->setSingleShot(true);
    m_localFallback.setInterval(m_setup.localFallbackMs);
    m_joinLimit.setInterval(m_setup.joinLimitMs);
    m_raceEnd.setInterval(m_setup.raceMs);
    m_samples.setInterval(m_setup.sampleMs);
    m_verdictWait.setInterval(m_setup.peerWaitMs);
    connect(&m_localFallback, &QTimer::timeout, this, &StressDuelService::tryLocalhost);
    connect(&m_joinLimit, &QTimer::timeout, this, [this] {
        // A timeout that comes once the race has begun, or the duel is over, must not turn it into
        // a failure.
        if (m_phase != Phase::hosting && m_phase != Phase::joining) return;
        setPhase(Phase::failed);
        setStatusText(QStringLiteral("Timed out waiting for peer (firewall / different LAN?)"));
        teardown();
    });
    connect(&m_raceEnd, &QTimer::timeout, this, &StressDuelService::finishRace);
    connect(&m_samples, &QTimer::timeout, this, &StressDuelService::sampleTick);
    // The only call that passes true: with no peer result by now, the duel ends with a solo score.
    connect(&m_verdictWait, &QTimer::timeout, this, [this] { decideWinner(true); });
}

// Also stops a stress run the race started, so that load does not outlive the service.
StressDuelService::~StressDuelService() { reset(); }

QString StressDuelService::drawRoomCode() {
    QString code;
    for (int i = 0; i < codeLength; ++i) {
        // The key is derived from this code alone, so the letters come from the system's secure
        // generator. bounded() excludes its upper limit, which keeps the index within the
        // alphabet.
        code.append(codeAlphabet.at(static_cast<qsizetype>(QRandomGenerator::system()->bounded(codeAlphabet.size()))));
    }
    return code;
}

// Host and joiner must derive from the same text: " ab2c3d " typed with spaces becomes "AB2C3D".
QString StressDuelService::normalizedCode(const QString& typed) { return typed.trimmed().toUpper(); }

// Needs the derived key, which is why neither announcing nor browsing can begin before deriveKey()
// has finished.
QString StressDuelService::instanceName(const DuelRoomKey& key) { return instancePrefix + key.roomTag(); }

bool StressDuelService::isRoom(const QString& name, const DuelRoomKey& key) {
    return name.compare(instanceName(key), Qt::CaseInsensitive) == 0;
}

// The filter holds its own copy of the key, so it does not depend on m_roomKey, which reset()
// clears.
std::unique_ptr<platform::ServiceBrowser> StressDuelService::browseForRoom(const DuelRoomKey& key) {
    return std::make_unique<platform::ServiceBrowser>(serviceType,
                                                      [key](const QString& name) { return isRoom(name, key); });
}

// Unmapping comes first, or an IPv4 caller in mapped form would miss the IPv4 ranges. The /12
// covers second octets 16 to 31, so 172.20 passes and 172.32 does not. For IPv6, loopback,
// link-local and unique local addresses pass; a global one is refused, even from the same network.
bool StressDuelService::isLocalPeer(const QHostAddress& address) {
    const QHostAddress peer = unmapped(address);
    if (peer.isLoopback() || peer.isLinkLocal()) return true;
    if (peer.protocol() == QAbstractSocket::IPv4Protocol) {
        return peer.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
               peer.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
               peer.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
    }
    return peer.isUniqueLocalUnicast();
}

// Gives the port really bound, which differs from the configured one when that is 0; 0 here means
// nothing is listening.
quint16 StressDuelService::listeningPort() const {
    return m_listener && m_listener->isListening() ? m_listener->serverPort() : 0;
}

// Goes further than teardown(): it also stops the timers and the race's load and clears the code,
// key and results. teardown() alone leaves the results, so they can still be shown after a duel.
void StressDuelService::reset() {
    teardown();
    for (QTimer* timer : {&m_localFallback, &m_joinLimit, &m_raceEnd, &m_samples, &m_verdictWait}) timer->stop();
    stopRaceLoad();
    setPhase(Phase::idle);
    setRoomCode({});
    m_roomKey.reset();
    setStatusText(QStringLiteral("Idle"));
    setLocalResult(std::nullopt);
    setPeerResult(std::nullopt);
    setWinnerText({});
}

void StressDuelService::teardown() {
    // Key derivations and repeat calls under way remember the round they began in; moving it on
    // makes them lapse when they come back.
    ++m_keyRound;
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    m_advertisement.reset();
    m_browser.reset();
    for (const Pending& pending : m_pending) {
        pending.connection->cancel();
        pending.connection->deleteLater();
    }
    m_pending.clear();
    // Callers are counted and logged in one line here, so a flood of them does not flood the log.
    // The counters go back to zero for the next room.
    if (m_droppedCallers > 0 || m_turnedAwayCallers > 0) {
        log(QStringLiteral("dropped %1 silent callers to make room, turned away %2 while every place was being checked")
                .arg(m_droppedCallers)
                .arg(m_turnedAwayCallers));
        m_droppedCallers = 0;
        m_turnedAwayCallers = 0;
    }
    if (m_refusedCallers > 0) {
        log(QStringLiteral("turned away %1 callers: gone, from outside the local networks or after the peer")
                .arg(m_refusedCallers));
        m_refusedCallers = 0;
    }
    if (m_callsAgain > 0) {
        log(QStringLiteral("called again %1 times: the host hung up before the proof").arg(m_callsAgain));
        m_callsAgain = 0;
    }
    if (m_connection) {
        m_connection->cancel();
        // teardown() can run inside a signal of this very connection, as when its result decides
        // the duel, so deletion waits for the event loop. With the pointer null, whatever it still
        // reports no longer counts as the peer's.
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

void StressDuelService::host() {
    reset();
    // Comes after reset(), so a refused call still ends an earlier duel and leaves the phase idle.
    if (!m_inputs.isPrerelease()) return;
    const QString code = drawRoomCode();
    setRoomCode(code);
    setPhase(Phase::hosting);
    setStatusText(QStringLiteral("Hosting ") + code + QStringLiteral(" — waiting for peer on LAN…"));
    // No caller can be taken before this is done: attach() reads *m_roomKey, so the listener opens
    // only in openRoom().
    deriveKey(code, &StressDuelService::openRoom);
}

// Derives on a pool thread to keep the main thread free, then stores the key and calls `then` on
// the main thread. `then` may rely on m_roomKey being set.
void StressDuelService::deriveKey(const QString& code, void (StressDuelService::*then)()) {
    const quint64 round = m_keyRound;
    QPointer<StressDuelService> self(this);
    QThreadPool::globalInstance()->start([self, round, code, then] {
        DuelRoomKey key = DuelRoomKey::derive(code);
        platform::onMain([self, round, key = std::move(key), then] {
            // Both tests run on the main thread: the service may be gone, or a reset or another
            // host() or join() may have moved the round on, and an old key must not replace a
            // newer one.
            if (!self || self->m_keyRound != round) return;
            self->m_roomKey = key;
            (self.data()->*then)();
        });
    });
}

void StressDuelService::openRoom() {
    m_listener = new QTcpServer(this);
    // Any takes IPv4 and IPv6 on one socket, which is why IPv4 callers can show up with mapped
    // addresses.
    if (!m_listener->listen(QHostAddress::Any, m_setup.listenPort)) {
        // Read before m_listener is given up, as the status below still needs the text.
        const QString error = m_listener->errorString();
        m_listener->deleteLater();
        m_listener = nullptr;
        setPhase(Phase::failed);
        setStatusText(QStringLiteral("Could not listen: ") + error);
        return;
    }
    connect(m_listener, &QTcpServer::newConnection, this, &StressDuelService::acceptConnections);
    connect(m_listener, &QTcpServer::acceptError, this, [this] {
        if (m_phase != Phase::hosting) return;
        setPhase(Phase::failed);
        setStatusText(QStringLiteral("Host failed: ") + m_listener->errorString());
    });
    if (!m_setup.discovery) {
        // Without discovery the room stays open all the same; the status then gives the port for a
        // joiner on this computer.
        noAdvertisement(QStringLiteral("off"));
        return;
    }
    // Callers are taken meanwhile; the status tells the port once the room is announced, or cannot be.
    m_advertisement = std::make_unique<platform::ServiceAdvertisement>(instanceName(*m_roomKey), serviceType,
                                                                       listeningPort());
    connect(m_advertisement.get(), &platform::ServiceAdvertisement::taken, this, [this] {
        // The announcement may be confirmed after a peer has connected; the race's status must
        // then stay.
        if (m_phase == Phase::hosting) setStatusText(listeningStatus());
    });
    connect(m_advertisement.get(), &platform::ServiceAdvertisement::unavailable, this,
            &StressDuelService::noAdvertisement);
    connect(m_advertisement.get(), &platform::ServiceAdvertisement::failed, this,
            [](const QString& description) { log(QStringLiteral("advertisement failed: ") + description); });
}

void StressDuelService::noAdvertisement(const QString& reason) {
    log(QStringLiteral("no advertisement: ") + reason);
    if (m_phase != Phase::hosting) return;
    setStatusText(listeningStatus() + QStringLiteral(" · LAN discovery unavailable: join from this computer"));
}

QString StressDuelService::listeningStatus() const {
    return QStringLiteral("Hosting ") + m_roomCode + QStringLiteral(" · port ") + QString::number(listeningPort());
}

void StressDuelService::acceptConnections() {
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        const QHostAddress from = unmapped(socket->peerAddress());
        // Tested anew for each socket: making room for one caller can prove an older one, which
        // sets m_connection and leaves the rest of the queue with nothing to join.
        if (m_connection || m_phase != Phase::hosting || !isLocalPeer(from)) {
            ++m_refusedCallers;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!makeRoomFor(shareOf(from))) {
            ++m_turnedAwayCallers;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        attach(socket, from, true, true);
    }
}

// Returns at once while fewer than 64 callers are pending. Otherwise each turn picks a silent
// caller and reads what it has sent: it is dropped if still silent, or keeps its place if its
// hello was waiting. The loop ends because a caller is either removed or no longer silent. False
// means no place for the newcomer.
bool StressDuelService::makeRoomFor(const QHostAddress& share) {
    while (m_pending.size() >= kMaxPending) {
        const Pending* crowded = crowdedSilentCaller(share);
        if (!crowded) return false;
        DuelPeerConnection* dropped = crowded->connection;
        // Its hello may have come and wait unread: then it keeps its place.
        // Reading it may also end it, or prove it.
        dropped->catchUp();
        // The reading proved that caller, so the race has its peer and the newcomer is not needed.
        if (m_connection) return false;
        // Searched for by connection, since catchUp() may have changed the list and `crowded` may
        // no longer point at a valid entry.
        const auto at = std::find_if(m_pending.begin(), m_pending.end(),
                                     [dropped](const Pending& pending) { return pending.connection == dropped; });
        if (at == m_pending.end() || dropped->peerSaidHello()) continue;
        m_pending.erase(at);
        ++m_droppedCallers;
        dropped->cancel();
        dropped->deleteLater();
    }
    return true;
}

// Finds the caller to give up for a newcomer from `share`, or null if none qualifies. Say network
// A holds 40 places and B 24. A newcomer from B (own 24) displaces A's oldest silent caller; one
// from A (own 40) cannot touch B's 24 and also displaces one of A's. The pointer is into m_pending
// and holds only until that list changes.
const StressDuelService::Pending* StressDuelService::crowdedSilentCaller(const QHostAddress& share) const {
    std::vector<std::pair<QHostAddress, int>> holdings;
    // Callers whose hello came count towards their network's holding too, though they cannot be
    // picked below.
    for (const Pending& pending : m_pending) {
        auto held = std::find_if(holdings.begin(), holdings.end(),
                                 [&pending](const auto& holding) { return holding.first == pending.share; });
        if (held == holdings.end()) {
            holdings.emplace_back(pending.share, 1);
        } else {
            ++held->second;
        }
    }
    auto holding = [&holdings](const QHostAddress& network) {
        const auto held = std::find_if(holdings.begin(), holdings.end(),
                                       [&network](const auto& entry) { return entry.first == network; });
        return held == holdings.end() ? 0 : held->second;
    };
    // 0 for a network not yet in the list, so such a newcomer may displace a silent caller of any
    // network.
    const int own = holding(share);
    // Oldest first: of networks holding as many, the one whose silent caller waited longest.
    const Pending* crowded = nullptr;
    int most = 0;
    for (const Pending& pending : m_pending) {
        if (pending.connection->peerSaidHello()) continue;
        const int held = holding(pending.share);
        // attach() appends, so the list runs from oldest to newest, and the strict comparison
        // keeps the earlier caller on a tie.
        if (held >= own && held > most) {
            most = held;
            crowded = &pending;
        }
    }
    return crowded;
}

void StressDuelService::join(const QString& typed) {
    const QString code = normalizedCode(typed);
    // Checked before reset(), so a mistyped code changes the status and leaves a duel in progress
    // alone.
    if (code.size() != codeLength) {
        setStatusText(QStringLiteral("Enter the 6-character room code"));
        return;
    }
    reset();
    setRoomCode(code);
    setPhase(Phase::joining);
    setStatusText(QStringLiteral("Looking for ") + code + QStringLiteral(" on LAN…"));
    // Started before the key is derived, so one limit covers deriving, searching and the proof;
    // verified() stops it.
    m_joinLimit.start();
    deriveKey(code, &StressDuelService::startLooking);
}

void StressDuelService::startLooking() {
    if (!m_setup.discovery) {
        noBrowser(QStringLiteral("off"));
        return;
    }
    // The status goes on looking until the responder takes the browse, or cannot.
    m_browser = browseForRoom(*m_roomKey);
    connect(m_browser.get(), &platform::ServiceBrowser::found, this,
            [this](const platform::ServiceBrowser::Instance& instance) { found(instance.address, instance.port); });
    connect(m_browser.get(), &platform::ServiceBrowser::taken, this, [this] {
        // Started only once the browse is accepted, which gives discovery its full head start
        // before localhost is tried.
        if (m_phase == Phase::joining && !m_connection) m_localFallback.start();
    });
    connect(m_browser.get(), &platform::ServiceBrowser::unavailable, this, &StressDuelService::noBrowser);
}

void StressDuelService::noBrowser(const QString& reason) {
    log(QStringLiteral("no browser: ") + reason);
    if (m_phase != Phase::joining || m_connection) return;
    // Without discovery only a host on this computer can be reached.
    setStatusText(QStringLiteral("LAN discovery unavailable — trying localhost:") + QString::number(m_setup.peerPort) +
                  QStringLiteral("…"));
    // The last argument makes a failure quiet: with nothing listening here, the join stays open
    // until its time limit.
    connectTo(QHostAddress::LocalHost, m_setup.peerPort, true);
}

void StressDuelService::tryLocalhost() {
    // A pending entry means a found host is already being tried, so the fallback stays out of its
    // way.
    if (m_phase != Phase::joining || m_connection || !m_pending.empty()) return;
    setStatusText(QStringLiteral("Trying localhost:") + QString::number(m_setup.peerPort) + QStringLiteral("…"));
    connectTo(QHostAddress::LocalHost, m_setup.peerPort, true);
}

void StressDuelService::found(const QHostAddress& address, quint16 port) {
    if (m_phase != Phase::joining || m_connection) return;
    log(QStringLiteral("found the room at ") + address.toString() + QLatin1Char(':') + QString::number(port));
    // Opens a connection for each report, even with others pending, as a room may be found at
    // several addresses; the first to be proven wins. Unlike the localhost attempt, its failure
    // ends the join.
    connectTo(address, port, false);
}

void StressDuelService::connectTo(const QHostAddress& address, quint16 port, bool localFallback) {
    auto* socket = new QTcpSocket;
    // Attached before connectToHost(), so the handlers are in place when the socket first reports.
    // On null, attach() has already disposed of the socket.
    DuelPeerConnection* connection = attach(socket, address, false, localFallback);
    if (!connection) return;
    // A host under a flood may drop us before our hello reached it. Whether
    // to call again is asked when the call is due: a teardown in between (a
    // reset, the join's time up) moves the round on, and another call may
    // have failed the duel or found the peer by then, or before.
    connect(connection, &DuelPeerConnection::cutShort, this, [this, address, port, localFallback] {
        QTimer::singleShot(kCallAgainMs, this, [this, address, port, localFallback, round = m_keyRound] {
            if (m_keyRound != round || m_phase != Phase::joining || m_connection) return;
            ++m_callsAgain;
            connectTo(address, port, localFallback);
        });
    });
    socket->connectToHost(address, port);
}

// Wraps a socket for the proof and adds it to m_pending, where it stays until it is verified,
// fails or is dropped. Needs m_roomKey. Returns null, with the socket aborted, when a peer is
// already connected.
DuelPeerConnection* StressDuelService::attach(QTcpSocket* socket, const QHostAddress& from, bool isHost,
                                              bool quietFailure) {
    if (m_connection) {
        socket->abort();
        socket->deleteLater();
        return nullptr;
    }
    auto* connection = new DuelPeerConnection(socket, *m_roomKey,
                                              isHost ? DuelHandshake::Role::host : DuelHandshake::Role::joiner,
                                              m_setup.helloLimitMs, this);
    m_pending.push_back({connection, shareOf(from)});
    // Called from the connection's own signals, hence the deferred deletion.
    auto forget = [this, connection] {
        std::erase_if(m_pending, [connection](const Pending& pending) { return pending.connection == connection; });
        connection->deleteLater();
    };
    connect(connection, &DuelPeerConnection::verified, this,
            [this, connection, isHost] { verified(connection, isHost); });
    connect(connection, &DuelPeerConnection::rejected, this, [this, forget, isHost] {
        forget();
        log(QStringLiteral("a peer failed the room-code proof"));
        // A wrong proof does not end the join: it stays open until its time limit, so another
        // address may still be confirmed. A host only logs it and goes on waiting.
        if (!isHost && m_phase == Phase::joining) {
            setStatusText(QStringLiteral("Room ") + m_roomCode +
                          QStringLiteral(" was not confirmed by the peer — check the code"));
        }
    });
    connect(connection, &DuelPeerConnection::cutShort, this, forget);
    connect(connection, &DuelPeerConnection::failed, this,
            [this, connection, forget, isHost, quietFailure](const QString& why) {
                // Once proven, a connection's failure always ends the duel. Before that, only a
                // joiner's attempt at a found address does.
                if (connection != m_connection) {
                    forget();
                    // A caller that went away, or nothing listening on this computer, ends no duel.
                    if (isHost || quietFailure || m_phase != Phase::joining) return;
                }
                setPhase(Phase::failed);
                setStatusText(QStringLiteral("Connection failed: ") + why);
            });
    connect(connection, &DuelPeerConnection::resultReceived, this, [this, connection](const DuelResultPayload& r) {
        // Results count only from the proven peer, and no longer once teardown() has cleared
        // m_connection.
        if (connection == m_connection) acceptPeerResult(r);
    });
    return connection;
}

void StressDuelService::verified(DuelPeerConnection* connection, bool isHost) {
    // Only the first proof counts; a later one is cancelled and leaves the race alone.
    if (m_connection) {
        connection->cancel();
        return;
    }
    m_connection = connection;
    // The winner must leave the list before the loop, or it would be cancelled along with the
    // others.
    std::erase_if(m_pending, [connection](const Pending& pending) { return pending.connection == connection; });
    for (const Pending& other : m_pending) {
        other.connection->cancel();
        other.connection->deleteLater();
    }
    m_pending.clear();
    if (isHost) {
        // No further callers, and no more announcing the room.
        if (m_listener) m_listener->close();
        m_advertisement.reset();
    } else {
        // Stops the search, so no further address is reported and no localhost attempt follows.
        m_browser.reset();
        m_localFallback.stop();
    }
    m_joinLimit.stop();
    log(isHost ? QStringLiteral("a caller proved the room code") : QStringLiteral("the host answered our proof"));
    setStatusText(isHost ? QStringLiteral("Peer connected — racing…") : QStringLiteral("Connected — racing…"));
    startRace();
}

void StressDuelService::startRace() {
    // Only a waiting duel may go on to race; one that has failed, is done or is already racing
    // stays as it is.
    if (m_phase != Phase::idle && m_phase != Phase::hosting && m_phase != Phase::joining) return;
    setPhase(Phase::racing);
    setStatusText(QStringLiteral("Duel running (8s)…"));
    setLocalResult(std::nullopt);
    setPeerResult(std::nullopt);
    setWinnerText({});
    // The answer comes through a callback and may arrive during the race; finishRace() uses
    // "Computer" if there is no name by then.
    m_inputs.computerName(this, [this](const QString& name) { m_computerName = name; });
    // Starts from a real reading, so the peak holds even if no sample is taken.
    m_peak = m_inputs.temperature();
    m_usageSum = 0;
    m_sampleCount = 0;
    m_raceStartedLoad = false;
    // A stress run or benchmark already under way serves as the load; the flag then stays false,
    // and the race will not stop it.
    if (!m_inputs.stressRunning() && !m_inputs.benchmarkRunning()) {
        m_inputs.startStress();
        // The low-battery mute may refuse: then the race runs without added load.
        m_raceStartedLoad = m_inputs.stressRunning();
    }
    m_samples.start();
    m_raceEnd.start();
}

void StressDuelService::sampleTick() {
    m_peak = std::max(m_peak, m_inputs.temperature());
    m_usageSum += m_inputs.totalUsage();
    ++m_sampleCount;
}

void StressDuelService::stopRaceLoad() {
    // Only what the race started: a stress run of the user's own goes on.
    if (!m_raceStartedLoad) return;
    // Cleared first, so a later reset() cannot stop a stress run the user has started since.
    m_raceStartedLoad = false;
    m_inputs.stopStress();
}

void StressDuelService::finishRace() {
    m_samples.stop();
    stopRaceLoad();
    // Without a sample there is nothing to divide by, so the current reading stands in for the
    // average.
    const double avgCPU = m_sampleCount >= 1 ? m_usageSum / m_sampleCount : m_inputs.totalUsage();
    DuelResultPayload result;
    result.code = m_roomCode;
    result.hostName = m_computerName.isEmpty() ? QStringLiteral("Computer") : m_computerName;
    // An average of 80 and a peak of 70 give 800 + 30 = 830. From a peak of 100 up the temperature
    // part is 0 and does not go negative.
    result.score = avgCPU * 10 + std::max(0.0, 100 - m_peak);
    result.peakTemp = m_peak;
    result.avgCPU = avgCPU;
    // The nominal length of the race, not a measured one.
    result.duration = raceSeconds;
    setLocalResult(result);
    if (m_connection) {
        // If the result cannot be encoded nothing is sent, and the duel goes on locally.
        if (const auto line = result.encodedLine()) m_connection->send(*line);
    }
    setStatusText(QStringLiteral("Waiting for peer result…"));
    // The peer may have finished first, with its result already stored; then the duel is decided
    // here.
    decideWinner(false);
    m_verdictWait.start();
}

// May arrive before our own race is over: the result is kept, and decideWinner() does nothing
// until finishRace() has set the local one.
void StressDuelService::acceptPeerResult(const DuelResultPayload& result) {
    setPeerResult(result);
    decideWinner(false);
}

// Safe to call at each step: it waits without a local result, decides once both are there, and
// settles for a solo score only when `timedOut` is true.
void StressDuelService::decideWinner(bool timedOut) {
    if (!m_localResult) return;
    if (m_peerResult) {
        setPhase(Phase::done);
        setWinnerText(verdict(*m_localResult, *m_peerResult));
        setStatusText(m_winnerText);
        // Closes the connection and the room but leaves the results and the winner text for
        // display.
        teardown();
        return;
    }
    if (!timedOut) return;
    setPhase(Phase::done);
    setWinnerText(QStringLiteral("No peer result (solo score ") + NumberText::fixed(m_localResult->score, 0) +
                  QStringLiteral(")"));
    setStatusText(m_winnerText);
    teardown();
}

QString StressDuelService::verdict(const DuelResultPayload& local, const DuelResultPayload& peer) {
    const QString l = NumberText::fixed(local.peakTemp, 0);
    const QString p = NumberText::fixed(peer.peakTemp, 0);
    QString detail = QStringLiteral("Temps tied");
    // Temperatures within half a degree count as tied: 70.2 against 70.6 is a tie, 70 against 71
    // is not.
    if (local.peakTemp < peer.peakTemp - 0.5) {
        detail = QStringLiteral("You stayed cooler (") + l + QStringLiteral("° vs ") + p + QStringLiteral("°)");
    } else if (peer.peakTemp < local.peakTemp - 0.5) {
        detail = QStringLiteral("Peer stayed cooler (") + p + QStringLiteral("° vs ") + l + QStringLiteral("°)");
    }
    QString prefix = QStringLiteral("Draw · ");
    // A lead of more than one point is needed: 831.5 beats 830, while 831 is a draw. The
    // temperature detail is judged separately, so a usage of 90 at 90° (910) wins over 80 at 60°
    // (840) though the peer stayed cooler.
    if (peer.score + 1 < local.score) {
        prefix = QStringLiteral("You win · ");
    } else if (local.score + 1 < peer.score) {
        prefix = QStringLiteral("Peer wins · ");
    }
    return prefix + detail;
}

// As in the setters below, the value is stored before the signal, so a slot reads the new one; the
// signal goes out even if nothing changed.
void StressDuelService::setPhase(Phase value) {
    m_phase = value;
    Q_EMIT phaseChanged();
}

void StressDuelService::setRoomCode(const QString& value) {
    m_roomCode = value;
    Q_EMIT roomCodeChanged();
}

void StressDuelService::setStatusText(const QString& value) {
    m_statusText = value;
    Q_EMIT statusTextChanged();
}

void StressDuelService::setLocalResult(std::optional<DuelResultPayload> value) {
    m_localResult = std::move(value);
    Q_EMIT localResultChanged();
}

void StressDuelService::setPeerResult(std::optional<DuelResultPayload> value) {
    m_peerResult = std::move(value);
    Q_EMIT peerResultChanged();
}

void StressDuelService::setWinnerText(const QString& value) {
    m_winnerText = value;
    Q_EMIT winnerTextChanged();
}

}  // namespace vantle
