#pragma once

#include <QByteArray>
#include <QString>

namespace vantle {

// What a room's code opens: a secret stretched from the code by a slow,
// memory-hard function. The advertised name and the proofs of the hello are
// made from the secret, so someone who only listens pays that cost for every
// guess of the code, and nobody reads the code off the network.
class DuelRoomKey {
public:
    // Takes about a tenth of a second: once per host or join.
    static DuelRoomKey derive(const QString& code);
    // For tests and fuzzing: a secret as it is.
    static DuelRoomKey fromSecret(const QByteArray& secret);

    const QByteArray& secret() const { return m_secret; }
    // What the host announces after the service's prefix: lower-case hex.
    QString roomTag() const;

private:
    explicit DuelRoomKey(QByteArray secret) : m_secret(std::move(secret)) {}

    QByteArray m_secret;
};

}  // namespace vantle
