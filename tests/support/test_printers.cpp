/*
 * Turns Qt strings, bytes, URLs and JSON values into readable text on a stream. Strings and single
 * characters share `printCharacter`, URLs go through the string overload, and bytes have their own
 * escaping because they need not be text. The overloads sit in Qt's namespace, where
 * argument-dependent lookup finds them for Qt's types.
 */
#include "support/test_printers.h"

#include <QJsonDocument>

#include <iomanip>

QT_BEGIN_NAMESPACE

namespace {

// What moves, hides or breaks the text around it, and the line breaks.
bool needsEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           QChar::category(c) == QChar::Other_Format;
}

void printCharacter(char32_t c, std::ostream* out) {
    switch (c) {
    case U'"': *out << "\\\""; return;
    case U'\\': *out << "\\\\"; return;
    case U'\n': *out << "\\n"; return;
    case U'\t': *out << "\\t"; return;
    case U'\r': *out << "\\r"; return;
    default: break;
    }
    if (needsEscape(c)) {
        *out << "\\u{" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << unsigned(c) << std::dec
             << std::nouppercase << std::setfill(' ') << '}';
        return;
    }
    *out << QString::fromUcs4(&c, 1).toStdString();
}

}  // namespace

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"';
    // Going through UCS-4 joins surrogate pairs, so a character beyond U+FFFF is judged and
    // printed whole.
    for (const char32_t c : text.toUcs4()) printCharacter(c, out);
    *out << '"';
}

void PrintTo(QChar c, std::ostream* out) {
    *out << '\'';
    printCharacter(c.unicode(), out);
    *out << '\'';
}

void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"';
    for (const char byte : bytes) {
        // `char` may be signed: 0xFF would then be -1 and print as FFFFFFFF.
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            *out << '\\' << byte;
        } else if (byte == '\n') {
            *out << "\\n";
        } else if (value >= 0x20 && value < 0x7F) {
            *out << byte;
        } else {
            *out << "\\x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << unsigned(value)
                 << std::dec << std::nouppercase << std::setfill(' ');
        }
    }
    *out << '"';
}

void PrintTo(const QUrl& url, std::ostream* out) { PrintTo(url.toString(), out); }

void PrintTo(const QJsonValue& value, std::ostream* out) {
    // A JSON document holds an array or an object, not a bare value, so the value is wrapped and
    // the brackets are cut off again: `[true]` becomes `true`.
    const QJsonArray wrapped{value};
    const QByteArray json = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
    *out << json.mid(1, json.size() - 2).toStdString();
}

void PrintTo(const QJsonObject& object, std::ostream* out) {
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonArray& array, std::ostream* out) {
    *out << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

QT_END_NAMESPACE
