#pragma once

#include <QJsonObject>
#include <QString>

namespace vantle::json_writing {

// The object as the program's readable JSON: one member per line, members
// sorted by key, two-space indentation, a blank on each side of the colon, no
// line feed after the closing brace. Numbers must be finite (JSON has no other).
QString pretty(const QJsonObject& object);

// A finite number as itself, anything else as null (JSON has no other).
QJsonValue finiteOrNull(double value);

}  // namespace vantle::json_writing
