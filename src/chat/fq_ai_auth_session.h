#pragma once

#include "chat/fq_ai_auth_user.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantle {

// A signed-in session of the hosted assistant: the tokens, when the access
// token expires (Unix seconds) and whose account it is.
struct FQAIAuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;
    FQAIAuthUser user;

    bool operator==(const FQAIAuthSession&) const = default;

    QByteArray encode() const;
    // Every key is required with its type; an "expires_at" with a fraction
    // (or beyond 64 bits) is of the wrong type.
    static std::optional<FQAIAuthSession> decode(const QByteArray& json);
    // The session a successful sign-in, sign-up or refresh reply gives, its
    // expiry counted from `now` when the reply names none; none when the
    // tokens or the user's id are missing.
    static std::optional<FQAIAuthSession> fromReply(const QJsonObject& reply, qint64 now);

    static constexpr qint64 kDefaultLifetimeSeconds = 3600;
};

}  // namespace vantle
