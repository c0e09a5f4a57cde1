#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantle::manifest_json {

// The strict reading of the manifest's JSON that both of its shapes share:
// a key of the wrong type fails the whole decode.
std::optional<QJsonObject> object(const QByteArray& body);
std::optional<QString> requiredString(const QJsonObject& object, const char* key);
// False for a present key that holds neither a string nor null.
bool optionalString(const QJsonObject& object, const char* key, std::optional<QString>& out);

}  // namespace vantle::manifest_json
