#pragma once

#include "tools/duel_result_payload.h"
#include "tools/duel_room_key.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace vantle {

namespace platform {
class ServiceAdvertisement;
class ServiceBrowser;
}  // namespace platform

class DuelPeerConnection;

// The LAN stress duel: hosts a room (a drawn code, a TCP listener, a Bonjour
// advertisement) or joins one by its code, proves to the peer that both know
// the code, races the CPU under the stress load for 8 s, swaps results and
// publishes the verdict. Everything runs on the main thread but the
// stretching of the code into the room's key and the calls to the mDNS
// responder, whose answers come back to it.
class StressDuelService : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, hosting, joining, racing, done, failed };
    Q_ENUM(Phase)

private:
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY roomCodeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(std::optional<vantle::DuelResultPayload> localResult READ localResult NOTIFY localResultChanged)
    Q_PROPERTY(std::optional<vantle::DuelResultPayload> peerResult READ peerResult NOTIFY peerResultChanged)
    Q_PROPERTY(QString winnerText READ winnerText NOTIFY winnerTextChanged)

public:
    static constexpr quint16 duelPort = 7382;
    static inline const QString serviceType = QStringLiteral("_kelvas-duel._tcp");
    static inline const QString instancePrefix = QStringLiteral("kelvas-duel-");
    static inline const QString codeAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    static constexpr int codeLength = 6;
    static constexpr double raceSeconds = 8.0;
    // A joiner whose host hung up before its proof went out calls again this
    // much later, until the join's time is up.
    static constexpr int kCallAgainMs = 100;

    // What the duel reads and drives of the rest of the program; the shared
    // service uses the CPU monitor, the stress tester, the benchmark runner,
    // the build channel and the computer's name.
    struct Inputs {
        std::function<double()> temperature;
        std::function<double()> totalUsage;
        std::function<bool()> stressRunning;
        std::function<void()> startStress;
        std::function<void()> stopStress;
        std::function<bool()> benchmarkRunning;
        // Asks for the computer's name; the answer comes on `context`'s thread, now or later.
        std::function<void(QObject* context, std::function<void(const QString&)> answer)> computerName;
        std::function<bool()> isPrerelease;
    };
    // Where and how long; tests shorten the waits and use free ports.
    struct Setup {
        quint16 listenPort = duelPort;  // 0: any free port
        quint16 peerPort = duelPort;    // where the local fallback connects
        bool discovery = true;          // Bonjour through the desktop's responder
        int raceMs = 8000;
        int sampleMs = 500;
        int peerWaitMs = 8000;
        int localFallbackMs = 1500;
        int joinLimitMs = 60000;
        int helloLimitMs = 3000;
    };

    static StressDuelService& shared();
    StressDuelService(Inputs inputs, Setup setup, QObject* parent = nullptr);
    ~StressDuelService() override;

    // A new room code: six characters of the alphabet, from the system's random source.
    static QString drawRoomCode();
    // What the user typed, trimmed and upper-cased.
    static QString normalizedCode(const QString& typed);
    // The name a room is announced by: it does not reveal the code.
    static QString instanceName(const DuelRoomKey& key);
    // Whether a browse result is the room `key` opens: exactly its instance name.
    static bool isRoom(const QString& name, const DuelRoomKey& key);
    // Looks up the room `key` opens and no other.
    static std::unique_ptr<platform::ServiceBrowser> browseForRoom(const DuelRoomKey& key);
    // The verdict once both results are in: by score with a margin of 1
    // point, then the peaks with a margin of 0.5 °C.
    static QString verdict(const DuelResultPayload& local, const DuelResultPayload& peer);
    // Only peers on this link or a private network may connect.
    static bool isLocalPeer(const QHostAddress& address);

    void host();
    void join(const QString& code);
    // Back to idle: the network let go, every pending step and the race's
    // own load stopped. Called at quit.
    void reset();

    Phase phase() const { return m_phase; }
    const QString& roomCode() const { return m_roomCode; }
    const QString& statusText() const { return m_statusText; }
    const std::optional<DuelResultPayload>& localResult() const { return m_localResult; }
    const std::optional<DuelResultPayload>& peerResult() const { return m_peerResult; }
    const QString& winnerText() const { return m_winnerText; }
    // The port the host listens on; 0 when not listening.
    quint16 listeningPort() const;

Q_SIGNALS:
    void phaseChanged();
    void roomCodeChanged();
    void statusTextChanged();
    void localResultChanged();
    void peerResultChanged();
    void winnerTextChanged();

private:
    // A connection still proving itself, and the network it comes from.
    struct Pending {
        DuelPeerConnection* connection;
        QHostAddress share;
    };

    void teardown();
    // Stretches the code on a pool thread; `then` runs on the main thread with
    // the key in place, unless a reset, host or join came first.
    void deriveKey(const QString& code, void (StressDuelService::*then)());
    void openRoom();
    // The room cannot be announced: callers from this computer only.
    void noAdvertisement(const QString& reason);
    QString listeningStatus() const;
    void startLooking();
    // The room cannot be looked for: a host on this computer only.
    void noBrowser(const QString& reason);
    void acceptConnections();
    // Drops a caller, if need be, so that one from the network `share` fits;
    // false when every caller it could push out is being checked.
    bool makeRoomFor(const QHostAddress& share);
    // The caller a newcomer from `share` would push out, if any.
    const Pending* crowdedSilentCaller(const QHostAddress& share) const;
    void tryLocalhost();
    // The room was found (the browser looks up no other).
    void found(const QHostAddress& address, quint16 port);
    // `localFallback`: nothing listening there is no failure of the join.
    void connectTo(const QHostAddress& address, quint16 port, bool localFallback);
    DuelPeerConnection* attach(QTcpSocket* socket, const QHostAddress& from, bool isHost, bool quietFailure);
    void verified(DuelPeerConnection* connection, bool isHost);
    void startRace();
    void sampleTick();
    void finishRace();
    void acceptPeerResult(const DuelResultPayload& result);
    void decideWinner(bool timedOut);
    void stopRaceLoad();

    void setPhase(Phase value);
    void setRoomCode(const QString& value);
    void setStatusText(const QString& value);
    void setLocalResult(std::optional<DuelResultPayload> value);
    void setPeerResult(std::optional<DuelResultPayload> value);
    void setWinnerText(const QString& value);

    const Inputs m_inputs;
    const Setup m_setup;
    // Asked as a race starts, answered well before it ends.
    QString m_computerName;

    Phase m_phase = Phase::idle;
    QString m_roomCode;
    // Made from the code once per host or join.
    std::optional<DuelRoomKey> m_roomKey;
    // Which derivation of a key, or call again of a joiner, is still wanted.
    quint64 m_keyRound = 0;
    QString m_statusText = QStringLiteral("Idle");
    std::optional<DuelResultPayload> m_localResult;
    std::optional<DuelResultPayload> m_peerResult;
    QString m_winnerText;

    QTcpServer* m_listener = nullptr;
    std::unique_ptr<platform::ServiceAdvertisement> m_advertisement;
    std::unique_ptr<platform::ServiceBrowser> m_browser;
    // Connections still proving themselves, oldest first, and the one peer that did.
    std::vector<Pending> m_pending;
    DuelPeerConnection* m_connection = nullptr;
    // Callers dropped or turned away to make room, callers turned away at the
    // door (a flood would otherwise write a line each), and calls a joiner
    // made again, told to the log once per room.
    int m_droppedCallers = 0;
    int m_turnedAwayCallers = 0;
    int m_refusedCallers = 0;
    int m_callsAgain = 0;

    QTimer m_localFallback;
    QTimer m_joinLimit;
    QTimer m_raceEnd;
    QTimer m_samples;
    QTimer m_verdictWait;
    bool m_raceStartedLoad = false;
    double m_peak = 0;
    double m_usageSum = 0;
    int m_sampleCount = 0;
};

}  // namespace vantle
