#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantle::test {

// An object as the stand-ins send it: one line, no spaces.
inline QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace vantle::test
