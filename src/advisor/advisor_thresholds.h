#pragma once

#include <QJsonObject>

#include <optional>

namespace vantle {

// The user's warning limits for the System Advisor, stored as JSON data in the
// user defaults. No relation between the fields is enforced.
struct AdvisorThresholds {
    double tempWarning = 80;
    double tempCritical = 92;
    double cpuWarning = 85;
    double ramWarning = 88;
    double gpuWarning = 90;
    double batteryLow = 20;
    bool proactiveEnabled = true;
    bool criticalTempBannersEnabled = true;

    bool operator==(const AdvisorThresholds&) const = default;

    // None when a number is not finite, which JSON cannot carry.
    std::optional<QJsonObject> toJson() const;
    // Absent or null keys take their default; a key of the wrong type makes
    // the whole object unreadable.
    static std::optional<AdvisorThresholds> fromJson(const QJsonObject& object);

    // The stored record, or the defaults when nothing readable is stored.
    static AdvisorThresholds load();
    // Leaves the stored value alone when the record cannot be encoded.
    void save() const;
};

}  // namespace vantle
