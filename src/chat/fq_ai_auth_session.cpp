/*
 * Converts a session to and from its stored JSON and builds one from a service reply. encode and
 * decode share their key names and must change together. decode refuses anything incomplete, while
 * fromReply fills in a missing expiry and accepts a user without an email.
 */
#include "chat/fq_ai_auth_session.h"

#include <QJsonDocument>

#include <limits>

namespace vantle {

namespace {

// A JSON number that is a whole 64-bit integer.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // toInteger gives back its default for a value that is no whole 64-bit number, so getting
    // kNone is ambiguous. A second call with default 0 settles it: 1.5 gives 0 and is refused,
    // while the real minimum gives itself again and is kept.
    const qint64 number = value.toInteger(kNone);
    if (number == kNone && value.toInteger(0) != kNone) return std::nullopt;
    return number;
}

}  // namespace

QByteArray FQAIAuthSession::encode() const {
    const QJsonObject object{{QStringLiteral("access_token"), accessToken},
                             {QStringLiteral("refresh_token"), refreshToken},
                             {QStringLiteral("expires_at"), expiresAt},
                             {QStringLiteral("user"), user.toJson()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<FQAIAuthSession> FQAIAuthSession::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QStringLiteral("access_token"));
    const QJsonValue refresh = object.value(QStringLiteral("refresh_token"));
    const std::optional<qint64> expiresAt = wholeNumber(object.value(QStringLiteral("expires_at")));
    const QJsonValue user = object.value(QStringLiteral("user"));
    if (!access.isString() || !refresh.isString() || !expiresAt || !user.isObject()) return std::nullopt;
    const std::optional<FQAIAuthUser> account = FQAIAuthUser::fromJson(user.toObject());
    if (!account) return std::nullopt;
    return FQAIAuthSession{access.toString(), refresh.toString(), *expiresAt, *account};
}

std::optional<FQAIAuthSession> FQAIAuthSession::fromReply(const QJsonObject& reply, qint64 now) {
    const QJsonValue access = reply.value(QStringLiteral("access_token"));
    const QJsonValue refresh = reply.value(QStringLiteral("refresh_token"));
    const QJsonValue user = reply.value(QStringLiteral("user"));
    if (!access.isString() || !refresh.isString() || !user.isObject()) return std::nullopt;
    const QJsonObject account = user.toObject();
    const QJsonValue id = account.value(QStringLiteral("id"));
    if (!id.isString()) return std::nullopt;

    // A missing or fractional "expires_in" counts as 3600 seconds.
    const qint64 lifetime = wholeNumber(reply.value(QStringLiteral("expires_in"))).value_or(kDefaultLifetimeSeconds);
    qint64 expiresAt = 0;
    // An absolute expiry in the reply wins over the lifetime and is taken as it stands.
    if (const std::optional<qint64> given = wholeNumber(reply.value(QStringLiteral("expires_at")))) {
        // The condition also does the ordinary work, since the builtin stores the sum in
        // expiresAt: now 1000 and lifetime 3600 give 4600. The branch runs only when the sum
        // overflows.
        expiresAt = *given;
    } else if (__builtin_add_overflow(now, lifetime, &expiresAt)) {
        // Past the ends of time: as far as time goes.
        expiresAt = lifetime > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    // An email that is absent or no string is dropped without refusing the session; only the id is
    // required.
    const QJsonValue email = account.value(QStringLiteral("email"));
    return FQAIAuthSession{
        access.toString(), refresh.toString(), expiresAt,
        FQAIAuthUser{id.toString(), email.isString() ? std::optional(email.toString()) : std::nullopt}};
}

}  // namespace vantle
