#include "chat/chat_request_body.h"

#include <QJsonDocument>

#include <cstring>

namespace vantle {

namespace {

// The two passes over the same writing: one counts, one writes into the room counted.
struct Counter {
    qsizetype size = 0;
    void put(char) { ++size; }
    void put(const char*, qsizetype length) { size += length; }
};

struct Writer {
    char* at;
    void put(char c) { *at++ = c; }
    void put(const char* bytes, qsizetype length) {
        std::memcpy(at, bytes, size_t(length));
        at += length;
    }
};

template <typename Out>
void putString(Out& out, QStringView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.put('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"': out.put("\\\"", 2); break;
            case '\\': out.put("\\\\", 2); break;
            case '\n': out.put("\\n", 2); break;
            case '\r': out.put("\\r", 2); break;
            case '\t': out.put("\\t", 2); break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    out.put(escape, 6);
                } else {
                    out.put(char(c));
                }
            }
        } else if (c < 0x800) {
            out.put(char(0xC0 | (c >> 6)));
            out.put(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(c, text[++i].unicode());
            out.put(char(0xF0 | (point >> 18)));
            out.put(char(0x80 | ((point >> 12) & 0x3F)));
            out.put(char(0x80 | ((point >> 6) & 0x3F)));
            out.put(char(0x80 | (point & 0x3F)));
        } else if (QChar::isSurrogate(c)) {
            out.put("\xEF\xBF\xBD", 3);
        } else {
            out.put(char(0xE0 | (c >> 12)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
            out.put(char(0x80 | (c & 0x3F)));
        }
    }
    out.put('"');
}

template <typename Out>
void putBody(Out& out, const QByteArray& start, const QList<ChatMessage>& turns, const QString& otherRole,
             ChatRequestBody::Shape shape) {
    const bool parts = shape == ChatRequestBody::Shape::geminiParts;
    out.put(start.constData(), start.size());
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const ChatMessage& turn = turns[i];
        if (i > 0) out.put(',');
        out.put("{\"role\":", 8);
        putString(out, turn.role == QLatin1String("user") ? QStringView(turn.role) : QStringView(otherRole));
        if (parts) {
            out.put(",\"parts\":[{\"text\":", 18);
        } else {
            out.put(",\"content\":", 11);
        }
        putString(out, turn.text);
        if (parts) out.put("}]", 2);
        out.put('}');
    }
    out.put("]}", 2);
}

}  // namespace

QByteArray ChatRequestBody::write(const QJsonObject& head, QLatin1StringView key, const QList<ChatMessage>& turns,
                                  const QString& otherRole, Shape shape) {
    // The head's own members are few and short: Qt writes them.
    QByteArray start = QJsonDocument(head).toJson(QJsonDocument::Compact);
    start.chop(1);
    if (!head.isEmpty()) start += ',';
    start += '"' + QByteArray(key.data(), key.size()) + "\":[";
    Counter counted;
    putBody(counted, start, turns, otherRole, shape);
    QByteArray body(counted.size, Qt::Uninitialized);
    Writer writer{body.data()};
    putBody(writer, start, turns, otherRole, shape);
    return body;
}

QByteArray ChatRequestBody::string(QStringView text) {
    Counter counted;
    putString(counted, text);
    QByteArray written(counted.size, Qt::Uninitialized);
    Writer writer{written.data()};
    putString(writer, text);
    return written;
}

}  // namespace vantle
