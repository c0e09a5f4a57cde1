#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vantle {

// One chat line, of the chat engine and of the advisor alike, with its fixed
// JSON form: "id" (the upper-case UUID text), "role", "text", "isError".
struct ChatMessage {
    QUuid id = QUuid::createUuid();
    QString role;
    QString text;
    bool isError = false;

    bool operator==(const ChatMessage&) const = default;

    QJsonObject toJson() const;
    // All four keys are required with their types; others are ignored.
    static std::optional<ChatMessage> fromJson(const QJsonObject& object);

    // A history: a compact JSON array, oldest first.
    static QByteArray encodeList(const QList<ChatMessage>& messages);
    // None unless the whole document is an array of messages.
    static std::optional<QList<ChatMessage>> decodeList(const QByteArray& data);
};

}  // namespace vantle
