/*
 * Converts a parity report to compact JSON and back. Writing leaves out optional figures that are
 * absent, and reading accepts them as absent or null, so a report survives the round trip with its
 * gaps intact. Reading is strict otherwise: one missing required member or one wrong type rejects
 * the whole report, so callers never get a half-filled one. The verdicts and texts are restored as
 * stored, not worked out again from the figures.
 */
#include "battery/battery_parity_report.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace vantle {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

// Absent values get no key at all, which readOptional takes as absent when the report is read
// back.
void insertIfPresent(QJsonObject& object, const char* key, const std::optional<int>& value) {
    if (value) object.insert(QLatin1String(key), *value);
}

// A JSON integer, or none for anything else.
std::optional<int> integer(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 80.0 gives 80 and 80.5 is refused. The range has to be
    // tested before the cast, because converting a double that doesn't fit an int is undefined.
    if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// Absent and null read as absent; a value of another type makes the report unreadable.
bool readOptional(const QJsonObject& object, const char* key, std::optional<int>& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return true;
    out = integer(value);
    return out.has_value();
}

}  // namespace

QJsonObject BatteryParityReport::toJson() const {
    QJsonObject object;
    insertIfPresent(object, "iopsPercent", iopsPercent);
    insertIfPresent(object, "iopsRemainingMin", iopsRemainingMin);
    insertIfPresent(object, "pmsetPercent", pmsetPercent);
    insertIfPresent(object, "pmsetRemainingMin", pmsetRemainingMin);
    insertIfPresent(object, "profilerSoC", profilerSoC);
    insertIfPresent(object, "profilerHealth", profilerHealth);
    object.insert("kelvasPercent", kelvasPercent);
    insertIfPresent(object, "kelvasRemainingMin", kelvasRemainingMin);
    object.insert("kelvasSource", kelvasSource);
    object.insert("percentOK", percentOK);
    object.insert("remainingOK", remainingOK);
    object.insert("summary", summary);
    object.insert("detailText", detailText);
    // Milliseconds survive as a fraction: 978307260500 ms since 1970 becomes 978307260.5 -
    // 978307200 = 60.5.
    if (checkedAt) object.insert("checkedAt", checkedAt->toMSecsSinceEpoch() / 1000.0 - kReferenceDateOffset);
    return object;
}

QByteArray BatteryParityReport::toJsonData() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }

// Fills a local report and returns it only once every member has passed, so a failure at any point
// yields none.
std::optional<BatteryParityReport> BatteryParityReport::fromJson(const QJsonObject& object) {
    BatteryParityReport report;
    if (!readOptional(object, "iopsPercent", report.iopsPercent) ||
        !readOptional(object, "iopsRemainingMin", report.iopsRemainingMin) ||
        !readOptional(object, "pmsetPercent", report.pmsetPercent) ||
        !readOptional(object, "pmsetRemainingMin", report.pmsetRemainingMin) ||
        !readOptional(object, "profilerSoC", report.profilerSoC) ||
        !readOptional(object, "profilerHealth", report.profilerHealth) ||
        !readOptional(object, "kelvasRemainingMin", report.kelvasRemainingMin)) {
        return std::nullopt;
    }
    const auto percent = integer(object.value("kelvasPercent"));
    const QJsonValue source = object.value("kelvasSource");
    const QJsonValue percentOK = object.value("percentOK");
    const QJsonValue remainingOK = object.value("remainingOK");
    const QJsonValue summary = object.value("summary");
    const QJsonValue detail = object.value("detailText");
    if (!percent || !source.isString() || !percentOK.isBool() || !remainingOK.isBool() || !summary.isString() ||
        !detail.isString()) {
        return std::nullopt;
    }
    report.kelvasPercent = *percent;
    report.kelvasSource = source.toString();
    report.percentOK = percentOK.toBool();
    report.remainingOK = remainingOK.toBool();
    report.summary = summary.toString();
    report.detailText = detail.toString();

    const QJsonValue checked = object.value("checkedAt");
    // A report without a check time is still valid, but a time that is not a number rejects it.
    if (!checked.isUndefined() && !checked.isNull()) {
        if (!checked.isDouble() || !std::isfinite(checked.toDouble())) return std::nullopt;
        // Reverses the shift made in toJson: 60.5 becomes 978307260500 ms. Rounding to the nearest
        // millisecond keeps small floating-point errors from losing one.
        const double msecs = (checked.toDouble() + kReferenceDateOffset) * 1000.0;
        // Bounds the value before llround, whose result is unspecified when it doesn't fit a long
        // long.
        if (std::fabs(msecs) > 1e17) return std::nullopt;
        report.checkedAt = QDateTime::fromMSecsSinceEpoch(std::llround(msecs), Qt::UTC);
    }
    return report;
}

std::optional<BatteryParityReport> BatteryParityReport::fromJsonData(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON whose top level is an array is refused as well, since a report is an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

}  // namespace vantle
