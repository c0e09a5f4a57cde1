#include "tools/duel_result_payload.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace vantle {

namespace {

// What a peer sends is shown on this screen: no control or direction
// characters, and no more than a line's worth.
QString shownText(const QString& text, qsizetype maxLength) {
    QString kept;
    kept.reserve(std::min(text.size(), maxLength));
    for (const QChar c : text) {
        if (kept.size() >= maxLength) break;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            continue;
        }
        kept.append(c);
    }
    return kept;
}

std::optional<double> finiteNumber(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

// A number a race can produce: the peer's figures end up in our verdict.
std::optional<double> numberWithin(const QJsonObject& object, const char* key, double low, double high) {
    const auto value = finiteNumber(object, key);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QByteArray> DuelResultPayload::encodedLine() const {
    for (double value : {score, peakTemp, avgCPU, duration}) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    const QJsonObject object{
        {QStringLiteral("type"), type},         {QStringLiteral("code"), code},
        {QStringLiteral("hostName"), hostName}, {QStringLiteral("score"), score},
        {QStringLiteral("peakTemp"), peakTemp}, {QStringLiteral("avgCPU"), avgCPU},
        {QStringLiteral("duration"), duration},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<DuelResultPayload> DuelResultPayload::decode(const QJsonObject& object) {
    const QJsonValue type = object.value(QLatin1String("type"));
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue hostName = object.value(QLatin1String("hostName"));
    if (!type.isString() || type.toString() != QLatin1String("result") || !code.isString() || !hostName.isString()) {
        return std::nullopt;
    }
    const auto score = numberWithin(object, "score", 0, kMaxScore);
    const auto peakTemp = numberWithin(object, "peakTemp", 0, kMaxPeakTemp);
    const auto avgCPU = numberWithin(object, "avgCPU", 0, 100);
    const auto duration = finiteNumber(object, "duration");
    if (!score || !peakTemp || !avgCPU || !duration) return std::nullopt;
    DuelResultPayload payload;
    payload.code = shownText(code.toString(), kMaxCodeLength);
    payload.hostName = shownText(hostName.toString(), kMaxHostNameLength);
    payload.score = *score;
    payload.peakTemp = *peakTemp;
    payload.avgCPU = *avgCPU;
    payload.duration = *duration;
    return payload;
}

}  // namespace vantle
