#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle {

// One side of the proof that both peers know the room code: each sends a
// fresh nonce, then an HMAC-SHA-256, keyed by the code, over its role and both
// nonces. Naming the role keeps a side's own proof from being sent back to it.
class DuelHandshake {
public:
    enum class Role { host, joiner };

    // `nonce` is drawn from the system's random source unless given (tests).
    DuelHandshake(const QString& code, Role role, std::optional<QByteArray> nonce = std::nullopt);

    const QByteArray& nonce() const { return m_nonce; }
    // The line to send first.
    QByteArray helloLine() const;
    // The peer's hello: the proof line to send, or none for a second hello.
    std::optional<QByteArray> receiveHello(const QByteArray& peerNonce);
    // The peer's proof: true when it holds (only once, after the peer's hello).
    bool receiveProof(const QByteArray& mac);
    bool isVerified() const { return m_verified; }

    static QByteArray proof(const QString& code, Role role, const QByteArray& ownNonce, const QByteArray& peerNonce);

private:
    QString m_code;
    Role m_role;
    QByteArray m_nonce;
    std::optional<QByteArray> m_peerNonce;
    bool m_verified = false;
    bool m_proofSeen = false;
};

}  // namespace vantle
