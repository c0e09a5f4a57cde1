#include "foundation/json_writing.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace vantle::json_writing {

QString pretty(const QJsonObject& object) {
    // Qt's indented form, with keys sorted, re-indented: four spaces per level
    // become two, and a member's key gets a blank before its colon.
    static const QRegularExpression memberKey(QStringLiteral(R"(^("(?:[^"\\]|\\.)*"):)"));
    const QString indented = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    QStringList lines = indented.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        qsizetype depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char(' ')) ++depth;
        QString body = line.mid(depth);
        body.replace(memberKey, QStringLiteral("\\1 :"));
        line = QString(depth / 2, QLatin1Char(' ')) + body;
    }
    return lines.join(QLatin1Char('\n'));
}

QJsonValue finiteOrNull(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

}  // namespace vantle::json_writing
