#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vantle {

// One line of a chat transcript (the AI chat's and the advisor's). Its JSON
// form is an object of exactly "id", "role", "text" and "isError"; a history
// is a JSON array of them, oldest first.
struct ChatMessage {
    QUuid id;
    QString role;
    QString text;
    bool isError = false;

    // A new line with a fresh random id.
    static ChatMessage make(const QString& role, const QString& text, bool isError = false);

    // The id is written upper-case, as 36 characters.
    QJsonObject toJson() const;
    // Every key must be there with its type; other keys are ignored.
    static std::optional<ChatMessage> fromJson(const QJsonValue& value);

    static QByteArray encodeHistory(const QList<ChatMessage>& messages);
    // Nothing when the bytes are no array of valid messages.
    static std::optional<QList<ChatMessage>> decodeHistory(const QByteArray& json);

    bool operator==(const ChatMessage&) const = default;
};

}  // namespace vantle
