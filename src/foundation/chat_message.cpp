/*
 * Converts chat messages to JSON and back. Writing goes through `put()`, which `encode()` and
 * `encodeList()` run inside `CompactJsonOutput::written`; that runs it twice, to count and to
 * write, so both runs must put the same bytes. Reading goes from `decodeList()` through
 * `fromJson()`, and one bad entry rejects the whole list.
 */
#include "foundation/chat_message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vantle {

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue role = object.value(QLatin1String("role"));
    const QJsonValue text = object.value(QLatin1String("text"));
    const QJsonValue isError = object.value(QLatin1String("isError"));
    const QJsonValue interrupted = object.value(QLatin1String("interrupted"));
    // A missing key yields an undefined value, which fails these tests just as a wrong type does.
    if (!id.isString() || !role.isString() || !text.isString() || !isError.isBool()) return std::nullopt;
    // Absent is accepted and later reads as false, but a JSON null is not undefined and is
    // refused.
    if (!interrupted.isUndefined() && !interrupted.isBool()) return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // A null result is a failed parse, unless the text was the nil UUID itself.
    QString digits = id.toString();
    // The nil UUID leaves 32 zeros once braces and hyphens are gone; a text such as "abc" does
    // not, and is refused.
    digits.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    if (uuid.isNull() && digits != QString(32, QLatin1Char('0'))) return std::nullopt;
    return ChatMessage{uuid, role.toString(), text.toString(), isError.toBool(), interrupted.toBool()};
}

void ChatMessage::put(CompactJsonOutput& out) const {
    // Holds only hex digits and hyphens, so it can go out without escaping.
    const QByteArray uuid = id.toByteArray(QUuid::WithoutBraces).toUpper();
    out.put("{\"id\":\"");
    out.put(uuid.constData(), uuid.size());
    out.put("\",");
    // The keys are written by hand in sorted order: id, interrupted, isError, role, text. A new
    // key has to go in its sorted place.
    if (interrupted) out.put("\"interrupted\":true,");
    if (isError) {
        out.put("\"isError\":true,\"role\":");
    } else {
        out.put("\"isError\":false,\"role\":");
    }
    // Escaping keeps the code of a lone surrogate, where replacing would turn it into U+FFFD.
    out.putString(role, CompactJsonOutput::LoneSurrogate::escaped);
    out.put(",\"text\":");
    out.putString(text, CompactJsonOutput::LoneSurrogate::escaped);
    out.put('}');
}

QByteArray ChatMessage::encode() const {
    return CompactJsonOutput::written([this](CompactJsonOutput& out) { put(out); });
}

QByteArray ChatMessage::encodeList(const QList<ChatMessage>& messages, qsizetype from, qsizetype spare) {
    return CompactJsonOutput::written(
        [&](CompactJsonOutput& out) {
            out.put('[');
            for (qsizetype i = from; i < messages.size(); ++i) {
                // Compared with `from`, not 0, so a list starting at 2 has no leading comma. A
                // `from` at or past the end gives "[]".
                if (i > from) out.put(',');
                messages[i].put(out);
            }
            out.put(']');
        },
        spare);
}

std::optional<QList<ChatMessage>> ChatMessage::decodeList(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An empty array passes and gives an empty list, which is distinct from no result.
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
