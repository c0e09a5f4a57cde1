#include "foundation/chat_message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vantle {

QJsonObject ChatMessage::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("isError"), isError}};
    if (interrupted) object.insert(QStringLiteral("interrupted"), true);
    return object;
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue role = object.value(QLatin1String("role"));
    const QJsonValue text = object.value(QLatin1String("text"));
    const QJsonValue isError = object.value(QLatin1String("isError"));
    const QJsonValue interrupted = object.value(QLatin1String("interrupted"));
    if (!id.isString() || !role.isString() || !text.isString() || !isError.isBool()) return std::nullopt;
    if (!interrupted.isUndefined() && !interrupted.isBool()) return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // A null result is a failed parse, unless the text was the nil UUID itself.
    QString digits = id.toString();
    digits.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    if (uuid.isNull() && digits != QString(32, QLatin1Char('0'))) return std::nullopt;
    return ChatMessage{uuid, role.toString(), text.toString(), isError.toBool(), interrupted.toBool()};
}

QByteArray ChatMessage::encodeList(const QList<ChatMessage>& messages) {
    QJsonArray array;
    for (const ChatMessage& message : messages) array.append(message.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ChatMessage>> ChatMessage::decodeList(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<ChatMessage> messages;
    const QJsonArray array = document.array();
    messages.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject()) return std::nullopt;
        auto message = fromJson(value.toObject());
        if (!message) return std::nullopt;
        messages.append(std::move(*message));
    }
    return messages;
}

}  // namespace vantle
