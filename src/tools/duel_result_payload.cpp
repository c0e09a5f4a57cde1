/*
 * Writes a race result as one JSON line and reads one back from a peer's object. Both directions
 * refuse numbers that are not finite. Only reading goes further: it holds score, peak and load to
 * their ranges and passes the two texts through `VisibleText::name`, while writing sends the
 * members as they stand.
 */
#include "tools/duel_result_payload.h"

#include "foundation/visible_text.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace vantle {

namespace {

std::optional<double> finiteNumber(const QJsonObject& object, const char* key) {
    // A missing key gives an undefined value, which is no double and so fails like a wrong type.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

// A number a race can produce: the peer's figures end up in our verdict.
std::optional<double> numberWithin(const QJsonObject& object, const char* key, double low, double high) {
    // Both bounds are allowed values: with a `high` of 1100, 1100 passes and 1100.5 does not.
    const auto value = finiteNumber(object, key);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QByteArray> DuelResultPayload::encodedLine() const {
    // JSON has no form for NaN or infinity; Qt would write null, which `decode` refuses.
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
    // `type` keeps its default, "result", the very text checked above.
    DuelResultPayload payload;
    payload.code = VisibleText::name(code.toString());
    payload.hostName = VisibleText::name(hostName.toString());
    payload.score = *score;
    payload.peakTemp = *peakTemp;
    payload.avgCPU = *avgCPU;
    payload.duration = *duration;
    return payload;
}

}  // namespace vantle
