#include "foundation/chat_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vantle {

namespace {

// QUuid reads a malformed text as the nil id; only a real nil text may be one.
std::optional<QUuid> uuidFromText(const QString& text) {
    const QUuid id = QUuid::fromString(text);
    if (!id.isNull()) return id;
    QString bare = text;
    if (bare.startsWith('{') && bare.endsWith('}')) bare = bare.mid(1, bare.size() - 2);
    if (bare == QLatin1String("00000000-0000-0000-0000-000000000000")) return id;
    return std::nullopt;
}

}  // namespace

ChatMessage ChatMessage::make(const QString& role, const QString& text, bool isError) {
    return {QUuid::createUuid(), role, text, isError};
}

QJsonObject ChatMessage::toJson() const {
    return {{"id", id.toString(QUuid::WithoutBraces).toUpper()}, {"role", role}, {"text", text}, {"isError", isError}};
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id"), role = object.value("role"), text = object.value("text"),
                     isError = object.value("isError");
    if (!id.isString() || !role.isString() || !text.isString() || !isError.isBool()) return std::nullopt;
    const std::optional<QUuid> uuid = uuidFromText(id.toString());
    if (!uuid) return std::nullopt;
    return ChatMessage{*uuid, role.toString(), text.toString(), isError.toBool()};
}

QByteArray ChatMessage::encodeHistory(const QList<ChatMessage>& messages) {
    QJsonArray array;
    for (const ChatMessage& message : messages) array.append(message.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ChatMessage>> ChatMessage::decodeHistory(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<ChatMessage> messages;
    const QJsonArray array = document.array();
    messages.reserve(array.size());
    for (const QJsonValue& value : array) {
        std::optional<ChatMessage> message = ChatMessage::fromJson(value);
        if (!message) return std::nullopt;
        messages.append(std::move(*message));
    }
    return messages;
}

}  // namespace vantle
