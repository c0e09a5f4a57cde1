/*
 * Runs one side of the handshake as a small state machine. The hello must come first and counts
 * once, then one proof, and the result of each step tells the caller to send a line, to send
 * nothing (an empty array) or to drop the peer (no value).
 */
#include "tools/duel_handshake.h"

#include "tools/duel_message.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QRandomGenerator>

namespace vantle {

namespace {

QByteArray freshNonce() {
    QByteArray nonce(DuelMessage::kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1) {
        // OpenSSL's generator failed to seed: the kernel's source, through Qt.
        QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    }
    return nonce;
}

}  // namespace

DuelHandshake::DuelHandshake(const DuelRoomKey& key, Role role, std::optional<QByteArray> nonce)
    : m_key(key), m_role(role), m_nonce(nonce ? *nonce : freshNonce()) {}

QByteArray DuelHandshake::helloLine() const { return DuelMessage::helloLine(m_nonce); }

std::optional<QByteArray> DuelHandshake::receiveHello(const QByteArray& peerNonce) {
    // A peer that echoes our own nonce gains nothing from it, but is no peer.
    if (m_peerNonce || peerNonce == m_nonce) return std::nullopt;
    // Must be stored before ownProofLine() runs, which reads it without a check.
    m_peerNonce = peerNonce;
    if (m_role == Role::host) return QByteArray();
    return ownProofLine();
}

std::optional<QByteArray> DuelHandshake::receiveProof(const QByteArray& mac) {
    if (!m_peerNonce || m_proofSeen) return std::nullopt;
    // Set before the comparison, so a wrong proof uses up the only try and further guesses against
    // the same nonces are refused.
    m_proofSeen = true;
    const Role peerRole = m_role == Role::host ? Role::joiner : Role::host;
    // Computed from the peer's point of view: its role, and its nonce ahead of ours.
    const QByteArray expected = proof(m_key, peerRole, *m_peerNonce, m_nonce);
    // The sizes are compared first because CRYPTO_memcmp reads mac.size() bytes from both; its
    // running time does not show where they differ.
    m_verified = mac.size() == expected.size() && CRYPTO_memcmp(mac.constData(), expected.constData(), mac.size()) == 0;
    if (!m_verified) return std::nullopt;
    if (m_role == Role::joiner) return QByteArray();
    return ownProofLine();
}

QByteArray DuelHandshake::ownProofLine() const {
    return DuelMessage::proofLine(proof(m_key, m_role, m_nonce, *m_peerNonce));
}

QByteArray DuelHandshake::proof(const DuelRoomKey& roomKey, Role role, const QByteArray& ownNonce,
                                const QByteArray& peerNonce) {
    const QByteArray& key = roomKey.secret();
    // Hex digits contain no line feed, so the fields cannot run into each other.
    const QByteArray message = QByteArrayLiteral("kelvas-duel-hello\n") +
                               (role == Role::host ? QByteArrayLiteral("host") : QByteArrayLiteral("joiner")) + '\n' +
                               ownNonce.toHex() + '\n' + peerNonce.toHex();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()), mac,
         &length);
    return QByteArray(reinterpret_cast<const char*>(mac), static_cast<qsizetype>(length));
}

}  // namespace vantle
