#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantle {

// The comparison of the battery's charge and remaining time across its sources
// (BatteryMonitor::ParityReport), stored as JSON under
// "kelvas.battery.lastParityReport".
struct BatteryParityReport {
    std::optional<int> iopsPercent;
    std::optional<int> iopsRemainingMin;
    std::optional<int> pmsetPercent;
    std::optional<int> pmsetRemainingMin;
    std::optional<int> profilerSoC;
    std::optional<int> profilerHealth;
    int kelvasPercent = 0;
    std::optional<int> kelvasRemainingMin;
    QString kelvasSource;
    bool percentOK = false;
    bool remainingOK = false;
    QString summary;
    QString detailText;
    std::optional<QDateTime> checkedAt;

    bool operator==(const BatteryParityReport&) const = default;

    // Optional members only when present; checkedAt in seconds since 2001-01-01 UTC.
    QJsonObject toJson() const;
    QByteArray toJsonData() const;
    // None when a required member is missing or any member has the wrong type.
    static std::optional<BatteryParityReport> fromJson(const QJsonObject& object);
    static std::optional<BatteryParityReport> fromJsonData(const QByteArray& data);
};

}  // namespace vantle
