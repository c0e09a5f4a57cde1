/*
 * Decodes a JSON body into an object and reads string values from it, reporting a wrong type as a
 * failure instead of turning it into an empty string.
 */
#include "updater/manifest_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vantle::manifest_json {

std::optional<QJsonObject> object(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON whose top level is an array is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::optional<QString> requiredString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

bool optionalString(const QJsonObject& object, const char* key, std::optional<QString>& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key reads as undefined; it and an explicit null both clear `out` and succeed. On
    // failure `out` keeps its old value.
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

}  // namespace vantle::manifest_json
