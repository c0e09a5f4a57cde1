/*
 * Joins two writers into one request body: Qt serializes the few members of the head, and putBody
 * streams the turns through CompactJsonOutput. The head is left as an open JSON object, so the
 * turns become its last member and putBody closes both the array and the object.
 */
#include "chat/chat_request_body.h"

#include "foundation/compact_json_output.h"

#include <QJsonDocument>

namespace vantle {

namespace {

using Lone = CompactJsonOutput::LoneSurrogate;

// Providers refuse a lone surrogate, written or escaped: it goes as U+FFFD.
void putBody(CompactJsonOutput& out, const QByteArray& start, const QList<ChatMessage>& turns, const QString& otherRole,
             ChatRequestBody::Shape shape) {
    const bool parts = shape == ChatRequestBody::Shape::geminiParts;
    out.put(start.constData(), start.size());
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const ChatMessage& turn = turns[i];
        // The comma goes before every turn but the first, so an empty list leaves a valid empty
        // array.
        if (i > 0) out.put(',');
        out.put("{\"role\":");
        out.putString(turn.role == QLatin1String("user") ? QStringView(turn.role) : QStringView(otherRole),
                      Lone::replaced);
        if (parts) {
            out.put(",\"parts\":[{\"text\":");
        } else {
            out.put(",\"content\":");
        }
        out.putString(turn.text, Lone::replaced);
        if (parts) out.put("}]");
        out.put('}');
    }
    out.put("]}");
}

}  // namespace

QByteArray ChatRequestBody::write(const QJsonObject& head, QLatin1StringView key, const QList<ChatMessage>& turns,
                                  const QString& otherRole, Shape shape) {
    // The head's own members are few and short: Qt writes them.
    QByteArray start = QJsonDocument(head).toJson(QJsonDocument::Compact);
    // Cuts the closing brace so that `key` can follow: {"a":1} becomes {"a":1 and then takes a
    // comma, while an empty head becomes { and takes none.
    start.chop(1);
    if (!head.isEmpty()) start += ',';
    // The key is written unescaped, so it must hold no quote, backslash or control character.
    start += '"' + QByteArray(key.data(), key.size()) + "\":[";
    return CompactJsonOutput::written([&](CompactJsonOutput& out) { putBody(out, start, turns, otherRole, shape); });
}

QByteArray ChatRequestBody::string(QStringView text) {
    return CompactJsonOutput::written([text](CompactJsonOutput& out) { out.putString(text, Lone::replaced); });
}

}  // namespace vantle
