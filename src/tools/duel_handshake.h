#pragma once

#include "tools/duel_room_key.h"

#include <QByteArray>

#include <optional>

namespace vantle {

// One side of the proof that both peers know the room code: each sends a
// fresh nonce, then an HMAC-SHA-256, keyed by the room's secret, over its
// role and both nonces. Naming the role keeps a side's own proof from being
// sent back to it. The joiner proves first and the host only answers a proof
// that holds: a caller who merely connects learns nothing it could test
// guesses of the code against.
class DuelHandshake {
public:
    enum class Role { host, joiner };

    // `nonce` is drawn from the system's random source unless given (tests).
    DuelHandshake(const DuelRoomKey& key, Role role, std::optional<QByteArray> nonce = std::nullopt);

    const QByteArray& nonce() const { return m_nonce; }
    // The line to send first.
    QByteArray helloLine() const;
    // The peer's hello: the line to send now (empty for the host, which waits
    // for the joiner's proof), or none when the peer is to be dropped.
    std::optional<QByteArray> receiveHello(const QByteArray& peerNonce);
    // The peer's proof: the line to send now (the host's own proof; empty for
    // the joiner), or none when it does not hold. Only once, after the hello.
    std::optional<QByteArray> receiveProof(const QByteArray& mac);
    bool isVerified() const { return m_verified; }

    static QByteArray proof(const DuelRoomKey& key, Role role, const QByteArray& ownNonce,
                            const QByteArray& peerNonce);

private:
    QByteArray ownProofLine() const;

    DuelRoomKey m_key;
    Role m_role;
    QByteArray m_nonce;
    std::optional<QByteArray> m_peerNonce;
    bool m_verified = false;
    bool m_proofSeen = false;
};

}  // namespace vantle
