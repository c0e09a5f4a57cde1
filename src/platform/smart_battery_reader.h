#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vantle::platform {

// The internal battery's driver readings from /sys/class/power_supply, under
// the key names of the smart-battery registry entry that the battery code
// reads ("CurrentCapacity", "AppleRawMaxCapacity", "Amperage", ...), in the
// registry's units (mAh, mV, mA, minutes, hundredths of °C). Numbers are
// qint64, flags bool, nested dictionaries QVariantMap.
//
// A refresh lists the supplies once, looks at no more than kMaxSupplies of
// them, and reads each attribute file at most once. Implausible values (negative capacities, a design capacity of 0, a
// cycle count in the millions) are left out rather than passed on.
class SmartBatteryReader {
public:
    explicit SmartBatteryReader(QString root = QStringLiteral("/"));

    // None when the machine has no system battery, or it was just removed.
    std::optional<QVariantMap> read();
    // Attribute files the last read() opened (the benchmark prints it).
    int filesReadLastTime() const { return m_filesRead; }

    static constexpr long long kMaxPlausibleCycleCount = 100000;
    // Supplies looked at per read, the first by name.
    static constexpr size_t kMaxSupplies = 32;

private:
    const QString m_classDir;
    int m_filesRead = 0;
};

}  // namespace vantle::platform
