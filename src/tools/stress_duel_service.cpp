#include "tools/stress_duel_service.h"

#include "foundation/build_channel.h"
#include "foundation/number_text.h"
#include "platform/computer_name.h"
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

// Handshakes under way at once on a host from one address: a joiner makes
// one at a time. A further caller from there takes the place of that
// address's own oldest, so a flooding host only pushes itself out.
constexpr std::ptrdiff_t kPendingPerAddress = 4;
// And from all addresses together, so that a host with many addresses
// cannot fill memory: a caller from an address below its share then takes
// the place of the oldest caller of the address holding the most.
constexpr std::size_t kMaxPending = 64;

void log(const QString& message) { DeveloperModeStore::shared().log(QStringLiteral("duel: ") + message, "app"); }

// An IPv4 caller may come as an IPv6-mapped address: one address, one share.
QHostAddress unmapped(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(v4) : address;
}

}  // namespace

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
            [] { return platform::ComputerName::current(); },
            [] { return BuildChannel::isPrerelease(); },
        },
        {});
    // clang-format on
    return *instance;
}

StressDuelService::StressDuelService(Inputs inputs, Setup setup, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_setup(setup) {
    for (QTimer* timer : {&m_localFallback, &m_joinLimit, &m_raceEnd, &m_verdictWait}) timer->setSingleShot(true);
    m_localFallback.setInterval(m_setup.localFallbackMs);
    m_joinLimit.setInterval(m_setup.joinLimitMs);
    m_raceEnd.setInterval(m_setup.raceMs);
    m_samples.setInterval(m_setup.sampleMs);
    m_verdictWait.setInterval(m_setup.peerWaitMs);
    connect(&m_localFallback, &QTimer::timeout, this, &StressDuelService::tryLocalhost);
    connect(&m_joinLimit, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::hosting && m_phase != Phase::joining) return;
        setPhase(Phase::failed);
        setStatusText(QStringLiteral("Timed out waiting for peer (firewall / different LAN?)"));
        teardown();
    });
    connect(&m_raceEnd, &QTimer::timeout, this, &StressDuelService::finishRace);
    connect(&m_samples, &QTimer::timeout, this, &StressDuelService::sampleTick);
    connect(&m_verdictWait, &QTimer::timeout, this, [this] { decideWinner(true); });
}

StressDuelService::~StressDuelService() { reset(); }

QString StressDuelService::drawRoomCode() {
    QString code;
    for (int i = 0; i < codeLength; ++i) {
        code.append(codeAlphabet.at(static_cast<qsizetype>(QRandomGenerator::system()->bounded(codeAlphabet.size()))));
    }
    return code;
}

QString StressDuelService::normalizedCode(const QString& typed) { return typed.trimmed().toUpper(); }

QString StressDuelService::instanceName(const DuelRoomKey& key) { return instancePrefix + key.roomTag(); }

bool StressDuelService::isRoom(const QString& name, const DuelRoomKey& key) {
    return name.compare(instanceName(key), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<platform::ServiceBrowser> StressDuelService::browseForRoom(const DuelRoomKey& key, QString* error) {
    return platform::ServiceBrowser::browse(
        serviceType, [key](const QString& name) { return isRoom(name, key); }, error);
}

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

quint16 StressDuelService::listeningPort() const {
    return m_listener && m_listener->isListening() ? m_listener->serverPort() : 0;
}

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
    if (m_droppedCallers > 0) {
        log(QStringLiteral("dropped %1 callers that had not proved the code, to make room").arg(m_droppedCallers));
        m_droppedCallers = 0;
    }
    if (m_connection) {
        m_connection->cancel();
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

void StressDuelService::host() {
    reset();
    if (!m_inputs.isPrerelease()) return;
    const QString code = drawRoomCode();
    setRoomCode(code);
    setPhase(Phase::hosting);
    setStatusText(QStringLiteral("Hosting ") + code + QStringLiteral(" — waiting for peer on LAN…"));
    deriveKey(code, &StressDuelService::openRoom);
}

void StressDuelService::deriveKey(const QString& code, void (StressDuelService::*then)()) {
    const quint64 round = m_keyRound;
    QPointer<StressDuelService> self(this);
    QThreadPool::globalInstance()->start([self, round, code, then] {
        DuelRoomKey key = DuelRoomKey::derive(code);
        platform::onMain([self, round, key = std::move(key), then] {
            if (!self || self->m_keyRound != round) return;
            self->m_roomKey = key;
            (self.data()->*then)();
        });
    });
}

void StressDuelService::openRoom() {
    const QString& code = m_roomCode;
    m_listener = new QTcpServer(this);
    if (!m_listener->listen(QHostAddress::Any, m_setup.listenPort)) {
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
    const QString port = QString::number(listeningPort());

    QString discoveryError = QStringLiteral("off");
    if (m_setup.discovery) {
        m_advertisement = platform::ServiceAdvertisement::publish(instanceName(*m_roomKey), serviceType,
                                                                  listeningPort(), &discoveryError);
    }
    if (m_advertisement) {
        connect(m_advertisement.get(), &platform::ServiceAdvertisement::failed, this,
                [](const QString& description) { log(QStringLiteral("advertisement failed: ") + description); });
        setStatusText(QStringLiteral("Hosting ") + code + QStringLiteral(" · port ") + port);
    } else {
        log(QStringLiteral("no advertisement: ") + discoveryError);
        setStatusText(QStringLiteral("Hosting ") + code + QStringLiteral(" · port ") + port +
                      QStringLiteral(" · LAN discovery unavailable: join from this computer"));
    }
}

void StressDuelService::acceptConnections() {
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        const QHostAddress from = unmapped(socket->peerAddress());
        if (m_connection || m_phase != Phase::hosting || !isLocalPeer(from)) {
            log(QStringLiteral("turned away a connection from ") + from.toString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        makeRoomFor(from);
        attach(socket, from, true, true);
    }
}

void StressDuelService::makeRoomFor(const QHostAddress& from) {
    auto callersFrom = [this](const QHostAddress& address) {
        return std::count_if(m_pending.begin(), m_pending.end(),
                             [&address](const Pending& pending) { return pending.from == address; });
    };
    std::optional<QHostAddress> crowded;
    if (callersFrom(from) >= kPendingPerAddress) {
        crowded = from;
    } else if (m_pending.size() >= kMaxPending) {
        // Among addresses holding as many, the one whose oldest waited longest.
        std::ptrdiff_t most = 0;
        for (const Pending& pending : m_pending) {
            const std::ptrdiff_t count = callersFrom(pending.from);
            if (count > most) {
                most = count;
                crowded = pending.from;
            }
        }
    }
    if (!crowded) return;
    const auto oldest = std::find_if(m_pending.begin(), m_pending.end(),
                                     [&crowded](const Pending& pending) { return pending.from == *crowded; });
    DuelPeerConnection* dropped = oldest->connection;
    m_pending.erase(oldest);
    ++m_droppedCallers;
    dropped->cancel();
    dropped->deleteLater();
}

void StressDuelService::join(const QString& typed) {
    const QString code = normalizedCode(typed);
    if (code.size() != codeLength) {
        setStatusText(QStringLiteral("Enter the 6-character room code"));
        return;
    }
    reset();
    setRoomCode(code);
    setPhase(Phase::joining);
    setStatusText(QStringLiteral("Looking for ") + code + QStringLiteral(" on LAN…"));
    m_joinLimit.start();
    deriveKey(code, &StressDuelService::startLooking);
}

void StressDuelService::startLooking() {
    QString discoveryError = QStringLiteral("off");
    if (m_setup.discovery) m_browser = browseForRoom(*m_roomKey, &discoveryError);
    if (m_browser) {
        connect(m_browser.get(), &platform::ServiceBrowser::found, this,
                [this](const platform::ServiceBrowser::Instance& instance) { found(instance.address, instance.port); });
        m_localFallback.start();
        return;
    }
    // Without discovery only a host on this computer can be reached.
    log(QStringLiteral("no browser: ") + discoveryError);
    setStatusText(QStringLiteral("LAN discovery unavailable — trying localhost:") + QString::number(m_setup.peerPort) +
                  QStringLiteral("…"));
    connectTo(QHostAddress::LocalHost, m_setup.peerPort, true);
}

void StressDuelService::tryLocalhost() {
    if (m_phase != Phase::joining || m_connection || !m_pending.empty()) return;
    setStatusText(QStringLiteral("Trying localhost:") + QString::number(m_setup.peerPort) + QStringLiteral("…"));
    connectTo(QHostAddress::LocalHost, m_setup.peerPort, true);
}

void StressDuelService::found(const QHostAddress& address, quint16 port) {
    if (m_phase != Phase::joining || m_connection) return;
    connectTo(address, port, false);
}

void StressDuelService::connectTo(const QHostAddress& address, quint16 port, bool localFallback) {
    auto* socket = new QTcpSocket;
    attach(socket, address, false, localFallback);
    socket->connectToHost(address, port);
}

void StressDuelService::attach(QTcpSocket* socket, const QHostAddress& from, bool isHost, bool quietFailure) {
    if (m_connection) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto* connection = new DuelPeerConnection(socket, *m_roomKey,
                                              isHost ? DuelHandshake::Role::host : DuelHandshake::Role::joiner,
                                              m_setup.helloLimitMs, this);
    m_pending.push_back({connection, from});
    auto forget = [this, connection] {
        std::erase_if(m_pending, [connection](const Pending& pending) { return pending.connection == connection; });
        connection->deleteLater();
    };
    connect(connection, &DuelPeerConnection::verified, this,
            [this, connection, isHost] { verified(connection, isHost); });
    connect(connection, &DuelPeerConnection::rejected, this, [this, forget, isHost] {
        forget();
        log(QStringLiteral("a peer failed the room-code proof"));
        if (!isHost && m_phase == Phase::joining) {
            setStatusText(QStringLiteral("Room ") + m_roomCode +
                          QStringLiteral(" was not confirmed by the peer — check the code"));
        }
    });
    connect(connection, &DuelPeerConnection::failed, this,
            [this, connection, forget, isHost, quietFailure](const QString& why) {
                if (connection != m_connection) {
                    forget();
                    // A caller that went away, or nothing listening on this computer, ends no duel.
                    if (isHost || quietFailure || m_phase != Phase::joining) return;
                }
                setPhase(Phase::failed);
                setStatusText(QStringLiteral("Connection failed: ") + why);
            });
    connect(connection, &DuelPeerConnection::resultReceived, this, [this, connection](const DuelResultPayload& r) {
        if (connection == m_connection) acceptPeerResult(r);
    });
}

void StressDuelService::verified(DuelPeerConnection* connection, bool isHost) {
    if (m_connection) {
        connection->cancel();
        return;
    }
    m_connection = connection;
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
        m_browser.reset();
        m_localFallback.stop();
    }
    m_joinLimit.stop();
    setStatusText(isHost ? QStringLiteral("Peer connected — racing…") : QStringLiteral("Connected — racing…"));
    startRace();
}

void StressDuelService::startRace() {
    if (m_phase != Phase::idle && m_phase != Phase::hosting && m_phase != Phase::joining) return;
    setPhase(Phase::racing);
    setStatusText(QStringLiteral("Duel running (8s)…"));
    setLocalResult(std::nullopt);
    setPeerResult(std::nullopt);
    setWinnerText({});
    m_peak = m_inputs.temperature();
    m_usageSum = 0;
    m_sampleCount = 0;
    m_raceStartedLoad = false;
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
    m_raceStartedLoad = false;
    m_inputs.stopStress();
}

void StressDuelService::finishRace() {
    m_samples.stop();
    stopRaceLoad();
    const double avgCPU = m_sampleCount >= 1 ? m_usageSum / m_sampleCount : m_inputs.totalUsage();
    DuelResultPayload result;
    result.code = m_roomCode;
    const QString name = m_inputs.computerName();
    result.hostName = name.isEmpty() ? QStringLiteral("Computer") : name;
    result.score = avgCPU * 10 + std::max(0.0, 100 - m_peak);
    result.peakTemp = m_peak;
    result.avgCPU = avgCPU;
    result.duration = raceSeconds;
    setLocalResult(result);
    if (m_connection) {
        if (const auto line = result.encodedLine()) m_connection->send(*line);
    }
    setStatusText(QStringLiteral("Waiting for peer result…"));
    decideWinner(false);
    m_verdictWait.start();
}

void StressDuelService::acceptPeerResult(const DuelResultPayload& result) {
    setPeerResult(result);
    decideWinner(false);
}

void StressDuelService::decideWinner(bool timedOut) {
    if (!m_localResult) return;
    if (m_peerResult) {
        setPhase(Phase::done);
        setWinnerText(verdict(*m_localResult, *m_peerResult));
        setStatusText(m_winnerText);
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
    if (local.peakTemp < peer.peakTemp - 0.5) {
        detail = QStringLiteral("You stayed cooler (") + l + QStringLiteral("° vs ") + p + QStringLiteral("°)");
    } else if (peer.peakTemp < local.peakTemp - 0.5) {
        detail = QStringLiteral("Peer stayed cooler (") + p + QStringLiteral("° vs ") + l + QStringLiteral("°)");
    }
    QString prefix = QStringLiteral("Draw · ");
    if (peer.score + 1 < local.score) {
        prefix = QStringLiteral("You win · ");
    } else if (local.score + 1 < peer.score) {
        prefix = QStringLiteral("Peer wins · ");
    }
    return prefix + detail;
}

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
