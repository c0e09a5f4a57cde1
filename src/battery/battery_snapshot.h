#pragma once

#include <QString>

#include <optional>

namespace vantle {

// The sources as labels and texts name them: the power-source API is UPower
// here, the smart-battery registry entry is sysfs.
namespace battery_source {
inline const QString powerSourceAPI = QStringLiteral("UPower");
inline const QString registry = QStringLiteral("sysfs");
inline const QString pmset = QStringLiteral("pmset");
}  // namespace battery_source

// What one battery collection produces and one application publishes
// (BatteryMonitor::Snapshot). Starts as the empty snapshot every reader
// begins from. Units: percent, W (packWattsSigned negative while the pack
// discharges), minutes, °C, mAh, mV, mA (negative while discharging).
struct BatterySnapshot {
    // A time estimate in minutes the firmware means (0 and 65535 stand for none).
    static bool isValidMinutes(const std::optional<int>& minutes) {
        return minutes && *minutes >= 1 && *minutes <= 65534;
    }

    bool isPresent = false;
    int levelPercent = 0;
    bool isCharging = false;
    bool isOnAC = false;
    bool isFullyCharged = false;
    double chargeWatts = 0;
    double packWattsSigned = 0;
    QString chargeRateText = QStringLiteral("…");
    QString powerSource = QStringLiteral("Unknown");
    std::optional<int> timeToFullMinutes;
    std::optional<int> timeRemainingMinutes;
    std::optional<int> liveEstimateMinutes;
    QString remainingSource;
    std::optional<int> cycleCount;
    std::optional<double> temperatureCelsius;
    std::optional<int> healthPercent;
    std::optional<int> rawCurrentMah;
    std::optional<int> rawMaxMah;
    std::optional<int> designMah;
    std::optional<int> voltageMv;
    std::optional<int> amperageMa;
    std::optional<int> chemicalSoC;
    std::optional<int> rawMahLevelPercent;
    std::optional<int> diagPmsetPercent;
    std::optional<int> diagIOPSPercent;
    std::optional<int> diagIOKitCurrentCapacity;
    QString diagSourceLabel = battery_source::registry;
    // A source really read the level. A 0 that no source read (a description
    // without a charge, a phantom battery) is unknown, not an empty battery.
    bool levelKnown = false;

    bool operator==(const BatterySnapshot&) const = default;
};

}  // namespace vantle
