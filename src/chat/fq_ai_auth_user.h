#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantle {

// The account the hosted assistant signed in.
struct FQAIAuthUser {
    QString id;
    std::optional<QString> email;

    bool operator==(const FQAIAuthUser&) const = default;

    // "id", and "email" only when there is one.
    QJsonObject toJson() const;
    // None unless "id" is a string and "email", when present and not null, is one too.
    static std::optional<FQAIAuthUser> fromJson(const QJsonObject& object);
};

}  // namespace vantle
