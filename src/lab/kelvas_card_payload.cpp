/*
 * Writes the card as a JSON object and reads it back strictly. `fromJson` fetches each required
 * member through a helper that yields nothing when the member is missing or of the wrong type, and
 * one such gap rejects the whole card. A reading that is not finite travels as null and comes back
 * as NaN, so a card holding one does not compare equal to the card it was written from.
 */
#include "lab/kelvas_card_payload.h"

#include "foundation/json_writing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace vantle {

namespace {

// An empty string is a valid value here; only a missing member or another type gives nothing.
std::optional<QString> text(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// A missing member is undefined rather than null in Qt, so it fails the number check and gives
// nothing, while an explicit null gives NaN.
std::optional<double> reading(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isNull()) return std::numeric_limits<double>::quiet_NaN();
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

}  // namespace

QByteArray KelvasCardPayload::toJson() const {
    QJsonObject object{
        {QStringLiteral("format"), format},
        {QStringLiteral("version"), version},
        {QStringLiteral("host"), host},
        {QStringLiteral("exportedAt"), exportedAt},
        {QStringLiteral("cpuName"), cpuName},
        {QStringLiteral("temperature"), json_writing::finiteOrNull(temperature)},
        {QStringLiteral("cpuPercent"), json_writing::finiteOrNull(cpuPercent)},
        {QStringLiteral("packageWatts"), json_writing::finiteOrNull(packageWatts)},
        {QStringLiteral("weather"), weather},
        {QStringLiteral("thermalState"), thermalState},
        {QStringLiteral("topProcesses"), QJsonArray::fromStringList(topProcesses)},
        {QStringLiteral("notes"), notes},
    };
    // Inserted only when known, because `fromJson` accepts an absent level but rejects a null one.
    if (batteryPercent) object.insert(QStringLiteral("batteryPercent"), *batteryPercent);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<KelvasCardPayload> KelvasCardPayload::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that does not parse leaves a null document, so this check covers broken JSON as well as
    // a top-level array.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    KelvasCardPayload card;
    const auto format = text(o, "format");
    const auto version = text(o, "version");
    const auto host = text(o, "host");
    const auto exportedAt = text(o, "exportedAt");
    const auto cpuName = text(o, "cpuName");
    const auto temperature = reading(o, "temperature");
    const auto cpuPercent = reading(o, "cpuPercent");
    const auto packageWatts = reading(o, "packageWatts");
    const auto weather = text(o, "weather");
    const auto thermalState = text(o, "thermalState");
    const auto notes = text(o, "notes");
    const QJsonValue top = o.value(QStringLiteral("topProcesses"));
    // These test whether the optionals are filled, not their values: a reading of 0 or NaN passes.
    if (!format || !version || !host || !exportedAt || !cpuName || !temperature || !cpuPercent || !packageWatts ||
        !weather || !thermalState || !notes || !top.isArray()) {
        return std::nullopt;
    }
    for (const QJsonValue& entry : top.toArray()) {
        // One entry that is not a string rejects the card instead of being skipped; an empty list
        // is accepted.
        if (!entry.isString()) return std::nullopt;
        card.topProcesses.append(entry.toString());
    }
    if (o.contains(QStringLiteral("batteryPercent"))) {
        const QJsonValue battery = o.value(QStringLiteral("batteryPercent"));
        const double level = battery.toDouble(std::numeric_limits<double>::quiet_NaN());
        // A whole number that fits; anything else is no card of ours.
        if (!battery.isDouble() || level != std::trunc(level) || std::fabs(level) > 1e9) return std::nullopt;
        card.batteryPercent = static_cast<int>(level);
    }
    card.format = *format;
    card.version = *version;
    card.host = *host;
    card.exportedAt = *exportedAt;
    card.cpuName = *cpuName;
    card.temperature = *temperature;
    card.cpuPercent = *cpuPercent;
    card.packageWatts = *packageWatts;
    card.weather = *weather;
    card.thermalState = *thermalState;
    card.notes = *notes;
    return card;
}

}  // namespace vantle
