#include "tools/duel_peer_connection.h"

#include "platform/socket_backlog.h"
#include "tools/duel_message.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace vantle {

DuelPeerConnection::DuelPeerConnection(QTcpSocket* socket, const DuelRoomKey& key, DuelHandshake::Role role,
                                       int helloLimitMs, QObject* parent)
    : QObject(parent), m_socket(socket), m_handshake(key, role) {
    m_socket->setParent(this);
    m_helloLimit.setSingleShot(true);
    m_helloLimit.setInterval(helloLimitMs);
    connect(&m_helloLimit, &QTimer::timeout, this, [this] {
        // A peer that said nothing in time judged nothing of ours either.
        cancel();
        Q_EMIT cutShort();
    });
    connect(m_socket, &QTcpSocket::connected, this, &DuelPeerConnection::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &DuelPeerConnection::readLines);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_over) return;
        m_over = true;
        m_helloLimit.stop();
        if (m_handshake.isVerified() || !m_helloSent) {
            Q_EMIT failed(m_socket->errorString());
        } else if (m_proofSent) {
            // It hung up once it had our proof: it turned us down.
            Q_EMIT rejected();
        } else {
            Q_EMIT cutShort();
        }
    });
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        connected();
    } else {
        // A host whose queue of calls is full drops our call unanswered, and
        // the system tries again only after longer and longer waits: a new
        // call gets in sooner.
        m_helloLimit.start();
    }
}

DuelPeerConnection::~DuelPeerConnection() { cancel(); }

void DuelPeerConnection::connected() {
    if (m_helloSent) return;
    m_helloSent = true;
    m_socket->write(m_handshake.helloLine());
    m_helloLimit.start();
    readLines();
}

void DuelPeerConnection::catchUp() {
    // Only a socket with something to read: waiting on one without would
    // flush our hello to a caller about to be dropped.
    if (m_over || platform::unreadBytes(*m_socket) == 0) return;
    m_socket->waitForReadyRead(0);
}

void DuelPeerConnection::send(const QByteArray& line) {
    if (m_over || !m_handshake.isVerified()) return;
    m_socket->write(line);
}

void DuelPeerConnection::cancel() {
    if (m_over) return;
    m_over = true;
    m_helloLimit.stop();
    m_socket->disconnect(this);
    // A caller that has not proved the code goes at once, its hello unsent or
    // not: one kept until it is flushed would let a flood pile up sockets.
    if (!m_handshake.isVerified() || m_socket->state() != QAbstractSocket::ConnectedState ||
        m_socket->bytesToWrite() == 0) {
        m_socket->abort();
        return;
    }
    // A result just written still goes out: the socket outlives us until it is
    // sent, and at the latest goes with the application.
    QTcpSocket* socket = m_socket;
    socket->setParent(QCoreApplication::instance());
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(5000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

void DuelPeerConnection::reject() {
    if (m_over) return;
    cancel();
    Q_EMIT rejected();
}

void DuelPeerConnection::readLines() {
    if (m_over || !m_helloSent) return;
    const QList<QByteArray> lines = m_reader.append(m_socket->readAll());
    for (const QByteArray& line : lines) {
        if (m_over) return;
        const auto message = DuelMessage::parse(line);
        if (m_handshake.isVerified()) {
            // Lines that do not decode are dropped, as are late hellos.
            if (message) {
                if (const auto* result = std::get_if<DuelResultPayload>(&*message)) Q_EMIT resultReceived(*result);
            }
            continue;
        }
        if (!message) {
            reject();
            return;
        }
        if (const auto* hello = std::get_if<DuelMessage::Hello>(&*message)) {
            m_peerSaidHello = true;
            const auto reply = m_handshake.receiveHello(hello->nonce);
            if (!reply) {
                reject();
                return;
            }
            if (!reply->isEmpty()) {
                m_socket->write(*reply);
                m_proofSent = true;
                // The host may take our proof and race: giving up on a slow
                // answer now would leave it racing a peer that hung up. Its
                // answer or its hang-up decides; the join's own limit bounds the wait.
                m_helloLimit.stop();
            }
        } else if (const auto* proof = std::get_if<DuelMessage::Proof>(&*message)) {
            const auto reply = m_handshake.receiveProof(proof->mac);
            if (!reply) {
                reject();
                return;
            }
            if (!reply->isEmpty()) {
                m_socket->write(*reply);
                m_proofSent = true;
            }
            m_helloLimit.stop();
            Q_EMIT verified();
        } else {
            // A result before the proof: a stranger.
            reject();
            return;
        }
    }
}

}  // namespace vantle
