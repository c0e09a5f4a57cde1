/*
 * Tells the lines of a duel conversation apart and writes the two handshake lines. Parsing goes by
 * the "type" member: hellos and proofs are read here, and whatever is left goes to
 * `DuelResultPayload::decode`, which checks the type itself. No state is kept, so which message
 * may come when is for the caller to enforce.
 */
#include "tools/duel_message.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vantle {

namespace {

// Exactly `bytes` bytes written as lower-case hexadecimal.
std::optional<QByteArray> hexMember(const QJsonObject& object, const char* key, qsizetype bytes) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (text.size() != bytes * 2) return std::nullopt;
    // `QByteArray::fromHex` skips characters that are not hex digits, so a bad text would come out
    // shorter than `bytes` instead of failing.
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

// Compact JSON escapes line feeds inside strings, so the one added here is the only one in the
// line.
QByteArray line(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

}  // namespace

std::optional<DuelMessage::Content> DuelMessage::parse(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-string type becomes an empty text, matches neither branch and is refused by
    // `decode`.
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == QLatin1String("hello")) {
        if (auto nonce = hexMember(object, "nonce", kNonceBytes)) return Hello{*nonce};
        return std::nullopt;
    }
    if (type == QLatin1String("proof")) {
        if (auto mac = hexMember(object, "proof", kProofBytes)) return Proof{*mac};
        return std::nullopt;
    }
    if (auto result = DuelResultPayload::decode(object)) return *result;
    return std::nullopt;
}

QByteArray DuelMessage::helloLine(const QByteArray& nonce) {
    return line({{QStringLiteral("type"), QStringLiteral("hello")},
                 {QStringLiteral("nonce"), QString::fromLatin1(nonce.toHex())}});
}

QByteArray DuelMessage::proofLine(const QByteArray& mac) {
    return line({{QStringLiteral("type"), QStringLiteral("proof")},
                 {QStringLiteral("proof"), QString::fromLatin1(mac.toHex())}});
}

}  // namespace vantle
