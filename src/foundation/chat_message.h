#pragma once

#include "foundation/compact_json_output.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vantle {

// One chat line, of the chat engine and of the advisor alike, with its fixed
// JSON form: "id" (the upper-case UUID text), "role", "text", "isError", and
// "interrupted" only where it is true (so readers without it ignore it).
struct ChatMessage {
    QUuid id = QUuid::createUuid();
    QString role;
    QString text;
    bool isError = false;
    // A reply cut off (a quit, a kill) that can no longer arrive: it will
    // never grow, whatever is loading now.
    bool interrupted = false;

    bool operator==(const ChatMessage&) const = default;

    // The four keys are required with their types; "interrupted", when
    // there, must be a boolean; others are ignored.
    static std::optional<ChatMessage> fromJson(const QJsonObject& object);

    // The compact JSON of this message alone, byte for byte as Qt writes it
    // (keys sorted), so histories written before read and compare the same.
    QByteArray encode() const;
    void put(CompactJsonOutput& out) const;
    // A history: a compact JSON array of the messages from `from` on, oldest
    // first, written once into a buffer with room for `spare` more bytes.
    static QByteArray encodeList(const QList<ChatMessage>& messages, qsizetype from = 0, qsizetype spare = 0);
    // None unless the whole document is an array of messages.
    static std::optional<QList<ChatMessage>> decodeList(const QByteArray& data);
};

}  // namespace vantle
