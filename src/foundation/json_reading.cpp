/*
 * Narrows parsed JSON in steps: wholeNumber builds on finiteNumber, so strings, null and
 * infinities are gone before its own tests.
 */
#include "foundation/json_reading.h"

#include <QJsonDocument>

#include <cmath>

namespace vantle::json_reading {

std::optional<QJsonObject> object(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> wholeNumber(const QJsonValue& value) {
    const std::optional<double> number = finiteNumber(value);
    // 12.0 gives 12 and 12.5 gives none; the bound stays below 2^53 (about 9.007e15), so the cast
    // is exact.
    if (!number || *number != std::trunc(*number) || std::fabs(*number) > 9.0e15) return std::nullopt;
    return static_cast<qint64>(*number);
}

}  // namespace vantle::json_reading
