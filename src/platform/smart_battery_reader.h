#pragma once

#include "platform/proc_file.h"
#include "platform/proc_file_group.h"

#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::platform {

// The internal battery's driver readings from /sys/class/power_supply, under
// the key names of the smart-battery registry entry that the battery code
// reads ("CurrentCapacity", "AppleRawMaxCapacity", "Amperage", ...), in the
// registry's units (mAh, mV, mA, minutes, hundredths of °C). Numbers are
// qint64, flags bool, nested dictionaries QVariantMap.
//
// A refresh lists the supplies once, looks at no more than kMaxSupplies of
// them, and reads each attribute file at most once; the files stay open from
// one refresh to the next (a `ProcFileGroup`), so a refresh opens none that
// it read before. Implausible values (negative capacities, a design capacity of 0, a
// cycle count in the millions) are left out rather than passed on.
class SmartBatteryReader {
public:
    explicit SmartBatteryReader(QString root = QStringLiteral("/"));

    // None when the machine has no system battery, or it was just removed.
    std::optional<QVariantMap> read();
    // Attribute files the last read() looked at, those the driver lacks
    // included (the benchmark prints it).
    int filesReadLastTime() const { return m_filesRead; }

    static constexpr long long kMaxPlausibleCycleCount = 100000;
    // Supplies looked at per read, the first by name.
    static constexpr size_t kMaxSupplies = 32;

private:
    // What tells a supply's kind and whether it is plugged in.
    struct Supply {
        ProcFile type;
        ProcFile scope;
        ProcFile online;
    };
    // The battery's attribute files, in the order `readAttributes` reads them.
    struct Battery {
        std::string name;
        std::vector<ProcFile> attributes;
    };

    // The file's text without surrounding blanks; empty when it cannot be read.
    std::string_view textOf(ProcFile& file);
    std::optional<long long> integerOf(ProcFile& file);
    Supply& supply(const std::string& name);
    Battery& battery(const std::string& name);

    const QString m_classDir;
    ProcFileGroup m_files;
    std::map<std::string, Supply> m_supplies;
    std::optional<Battery> m_battery;
    int m_filesRead = 0;
};

}  // namespace vantle::platform
