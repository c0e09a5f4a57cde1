/*
 * Converts the advisor's limits to and from JSON and keeps them in the settings. Two tables pair
 * each key with a member pointer, and toJson and fromJson both walk them, so writing and reading
 * agree on names and types. load and save add the step to and from compact JSON text.
 */
#include "advisor/advisor_thresholds.h"

#include "settings/settings_keys.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace vantle {
namespace {

// Field is the member's type, so a switch cannot be listed among the numbers by mistake.
template <typename Field>
struct JsonField {
    const char* key;
    Field AdvisorThresholds::*member;
};

// A new field needs a row here or in kSwitches, or it is neither saved nor loaded. Renaming a key
// makes records stored under the old one fall back to the default.
constexpr JsonField<double> kNumbers[] = {
    {"tempWarning", &AdvisorThresholds::tempWarning}, {"tempCritical", &AdvisorThresholds::tempCritical},
    {"cpuWarning", &AdvisorThresholds::cpuWarning},   {"ramWarning", &AdvisorThresholds::ramWarning},
    {"gpuWarning", &AdvisorThresholds::gpuWarning},   {"batteryLow", &AdvisorThresholds::batteryLow},
};

constexpr JsonField<bool> kSwitches[] = {
    {"proactiveEnabled", &AdvisorThresholds::proactiveEnabled},
    {"criticalTempBannersEnabled", &AdvisorThresholds::criticalTempBannersEnabled},
};

}  // namespace

std::optional<QJsonObject> AdvisorThresholds::toJson() const {
    QJsonObject object;
    for (const auto& field : kNumbers) {
        const double value = this->*field.member;
        if (!std::isfinite(value)) return std::nullopt;
        object.insert(QLatin1String(field.key), value);
    }
    for (const auto& field : kSwitches) object.insert(QLatin1String(field.key), this->*field.member);
    return object;
}

std::optional<AdvisorThresholds> AdvisorThresholds::fromJson(const QJsonObject& object) {
    // Starts from the defaults, so a skipped key keeps its own: an object with only cpuWarning 70
    // gives 70 for the CPU and leaves tempCritical at 92.
    AdvisorThresholds result;
    for (const auto& field : kNumbers) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isDouble()) return std::nullopt;
        result.*field.member = value.toDouble();
    }
    for (const auto& field : kSwitches) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isBool()) return std::nullopt;
        result.*field.member = value.toBool();
    }
    return result;
}

AdvisorThresholds AdvisorThresholds::load() {
    const auto data = SettingsKeys::advisorThresholds.stored();
    if (!data) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // An array is also valid JSON, so a parse without error does not yet prove that there is an
    // object to read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    return fromJson(document.object()).value_or(AdvisorThresholds{});
}

void AdvisorThresholds::save() const {
    const auto object = toJson();
    if (!object) return;
    SettingsKeys::advisorThresholds.set(QJsonDocument(*object).toJson(QJsonDocument::Compact));
}

}  // namespace vantle
