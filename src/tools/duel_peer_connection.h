#pragma once

#include "tools/duel_handshake.h"
#include "tools/duel_line_reader.h"
#include "tools/duel_result_payload.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace vantle {

// One TCP connection to a duel peer: the hello and its proof first, then the
// results. A peer that sends anything else before its proof holds, or a
// proof that does not, or says nothing in time, is dropped; a joiner whose
// proof went out waits for the answer.
class DuelPeerConnection : public QObject {
    Q_OBJECT
public:
    // Takes `socket` over; it may still be connecting.
    DuelPeerConnection(QTcpSocket* socket, const DuelRoomKey& key, DuelHandshake::Role role, int helloLimitMs,
                       QObject* parent = nullptr);
    ~DuelPeerConnection() override;

    bool isVerified() const { return m_handshake.isVerified(); }
    // The peer's hello came: it is being checked.
    bool peerSaidHello() const { return m_peerSaidHello; }
    // Reads now what the peer sent that waits unread, so that a hello that
    // has arrived counts before the event loop comes to it. Signals may follow.
    void catchUp();
    // Sent only once the peer is verified.
    void send(const QByteArray& line);
    // Closes the connection now; no signal follows.
    void cancel();

Q_SIGNALS:
    void verified();
    // The hello failed, on either side: the peer is gone, nothing of it was used.
    void rejected();
    // The peer did not take the call, hung up, or let the hello's time run
    // out, each in the hello's time and before our proof went out: it judged
    // nothing of ours (a host making room drops callers that have not said
    // hello; a flooded host may not take a call or answer in time).
    void cutShort();
    void resultReceived(const DuelResultPayload& result);
    // The connection could not be made, or ended after the proof, with the
    // system's words for why.
    void failed(const QString& description);

private:
    void connected();
    void readLines();
    void reject();

    QTcpSocket* m_socket;
    DuelHandshake m_handshake;
    DuelLineReader m_reader;
    QTimer m_helloLimit;
    bool m_helloSent = false;
    bool m_peerSaidHello = false;
    bool m_proofSent = false;
    bool m_over = false;
};

}  // namespace vantle
