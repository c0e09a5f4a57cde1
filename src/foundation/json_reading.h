#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace vantle::json_reading {

// Answers of outside services are outside input: each reader takes only the
// exact JSON type it expects and gives none for anything else.

// The body as a JSON object; none when it is not JSON or not an object.
std::optional<QJsonObject> object(const QByteArray& body);
// A JSON number that is finite (a huge exponent reads as infinity).
std::optional<double> finiteNumber(const QJsonValue& value);
// A JSON number without a fractional part, within the exactly representable range.
std::optional<qint64> wholeNumber(const QJsonValue& value);

}  // namespace vantle::json_reading
