/*
 * Turns an account into JSON and back, so that what toJson writes fromJson reads as an equal
 * value.
 */
#include "chat/fq_ai_auth_user.h"

namespace vantle {

QJsonObject FQAIAuthUser::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id}};
    if (email) object.insert(QStringLiteral("email"), *email);
    return object;
}

std::optional<FQAIAuthUser> FQAIAuthUser::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isString()) return std::nullopt;
    FQAIAuthUser user{id.toString(), std::nullopt};
    const QJsonValue email = object.value(QStringLiteral("email"));
    if (email.isString()) {
        // An email of another type, such as a number, voids the whole user; a null counts as none.
        user.email = email.toString();
    } else if (!email.isUndefined() && !email.isNull()) {
        return std::nullopt;
    }
    return user;
}

}  // namespace vantle
