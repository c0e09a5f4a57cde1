/*
 * Turns the kernel's power supply folder into one map that describes the system battery. read()
 * lists and sorts the supplies, tells their kind from their type file, picks the first battery
 * that is not a device's own, and notes whether an external supply is online. The battery's files
 * then go through readAttributes into raw optional numbers, and registryEntry converts those to
 * the registry's units and drops what is implausible. Open files are kept between calls in
 * m_supplies and m_battery, which read() prunes as supplies come and go.
 */
#include "platform/smart_battery_reader.h"

#include "platform/proc_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <dirent.h>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::platform {

namespace {

// The battery attributes read, in this order.
struct BatteryAttribute {
    // Each value indexes both kBatteryAttributeNames and Battery::attributes, so a new entry needs
    // its file name at the same position there. A name left out at the end would compile and leave
    // a null pointer in the array. `count` has to stay last.
    enum Index : size_t {
        present,
        status,
        capacity,
        chargeNow,
        chargeFull,
        chargeFullDesign,
        energyNow,
        energyFull,
        energyFullDesign,
        voltageNow,
        voltageMinDesign,
        currentNow,
        powerNow,
        cycleCount,
        temp,
        timeToEmptyAvg,
        timeToFullAvg,
        timeToEmptyNow,
        timeToFullNow,
        constantChargeCurrent,
        count
    };
};
constexpr std::array<const char*, BatteryAttribute::count> kBatteryAttributeNames{"present",
                                                                                  "status",
                                                                                  "capacity",
                                                                                  "charge_now",
                                                                                  "charge_full",
                                                                                  "charge_full_design",
                                                                                  "energy_now",
                                                                                  "energy_full",
                                                                                  "energy_full_design",
                                                                                  "voltage_now",
                                                                                  "voltage_min_design",
                                                                                  "current_now",
                                                                                  "power_now",
                                                                                  "cycle_count",
                                                                                  "temp",
                                                                                  "time_to_empty_avg",
                                                                                  "time_to_full_avg",
                                                                                  "time_to_empty_now",
                                                                                  "time_to_full_now",
                                                                                  "constant_charge_current"};

// No battery attribute comes near this; beyond it the file is garbage.
constexpr long long kAbsurdAttribute = 1'000'000'000'000LL;

// "USB" is matched as a prefix, so types such as "USB_C" and "USB_PD" count as well.
bool isExternalSupplyType(std::string_view type) {
    return type == "Mains" || type.starts_with("USB") || type == "Wireless";
}

// For readings where 0 can only mean unknown, such as a full capacity or a voltage. It also keeps
// zero out of the divisors.
std::optional<qint64> positive(std::optional<long long> value) {
    if (!value || *value <= 0) return std::nullopt;
    return *value;
}

// Keeps 0, since an empty battery does hold a charge of 0.
std::optional<qint64> nonNegative(std::optional<long long> value) {
    if (!value || *value < 0) return std::nullopt;
    return *value;
}

// Halves round away from zero: -1500 / 1000 gives -2. The denominator must not be 0; callers pass
// a constant or a value they have checked to be positive.
qint64 roundedDivision(double numerator, double denominator) {
    return static_cast<qint64>(std::llround(numerator / denominator));
}

// The battery's raw readings, as the driver gives them (µAh, µWh, µV, µA, µW, s, tenths of °C).
struct Attributes {
    // An empty optional means the file could not be read or held no acceptable number, which is
    // kept apart from a reading of 0.
    std::optional<long long> present, capacity;
    std::optional<long long> chargeNow, chargeFull, chargeFullDesign;
    std::optional<long long> energyNow, energyFull, energyFullDesign;
    std::optional<long long> voltageNow, voltageMinDesign, currentNow, powerNow;
    std::optional<long long> cycleCount, temp;
    std::optional<long long> timeToEmptyAvg, timeToFullAvg, timeToEmptyNow, timeToFullNow;
    std::optional<long long> constantChargeCurrent;
    std::string status;

    // Design values, cycle count, temperature and times are not asked about: a battery that yields
    // nothing but those is treated as absent by read().
    bool anyRead() const {
        return present || capacity || chargeNow || chargeFull || energyNow || energyFull || voltageNow || currentNow ||
               powerNow || !status.empty();
    }
};

// `integer` maps an attribute's index to its value, so this code knows nothing of files. The
// status is passed separately because it is a word, not a number.
template <typename ReadInteger>
Attributes readAttributes(std::string status, ReadInteger integer) {
    Attributes a;
    a.status = std::move(status);
    a.present = integer(BatteryAttribute::present);
    a.capacity = integer(BatteryAttribute::capacity);
    a.chargeNow = integer(BatteryAttribute::chargeNow);
    a.chargeFull = integer(BatteryAttribute::chargeFull);
    a.chargeFullDesign = integer(BatteryAttribute::chargeFullDesign);
    a.energyNow = integer(BatteryAttribute::energyNow);
    a.energyFull = integer(BatteryAttribute::energyFull);
    a.energyFullDesign = integer(BatteryAttribute::energyFullDesign);
    a.voltageNow = integer(BatteryAttribute::voltageNow);
    a.voltageMinDesign = integer(BatteryAttribute::voltageMinDesign);
    a.currentNow = integer(BatteryAttribute::currentNow);
    a.powerNow = integer(BatteryAttribute::powerNow);
    a.cycleCount = integer(BatteryAttribute::cycleCount);
    a.temp = integer(BatteryAttribute::temp);
    a.timeToEmptyAvg = integer(BatteryAttribute::timeToEmptyAvg);
    a.timeToFullAvg = integer(BatteryAttribute::timeToFullAvg);
    a.timeToEmptyNow = integer(BatteryAttribute::timeToEmptyNow);
    a.timeToFullNow = integer(BatteryAttribute::timeToFullNow);
    a.constantChargeCurrent = integer(BatteryAttribute::constantChargeCurrent);
    return a;
}

// A reading that is missing or implausible leaves its key out, so a reader of the map must take a
// missing key as unknown. An empty `externalOnline` means no external supply was seen, which
// differs from one that is offline.
QVariantMap registryEntry(const Attributes& a, std::optional<bool> externalOnline) {
    QVariantMap entry;
    if (a.present) entry.insert("BatteryInstalled", *a.present == 1);
    entry.insert("built-in", true);

    // An unknown or empty status leaves all three flags false; the current and power below then
    // keep the sign the driver gave.
    const bool charging = a.status == "Charging";
    const bool discharging = a.status == "Discharging";
    const bool full = a.status == "Full";
    entry.insert("IsCharging", charging);
    entry.insert("FullyCharged", full);
    // Without a mains or USB supply to ask, the battery's own status tells.
    entry.insert("ExternalConnected", externalOnline.value_or(charging || full || a.status == "Not charging"));

    // Capacities in mAh: charge-based drivers give µAh, energy-based ones µWh,
    // which the design voltage turns into charge.
    std::optional<qint64> nowMah, fullMah, designMah;
    // One charge reading is enough to choose this branch, and the energy readings are then
    // ignored, so the three capacities never mix measured and converted figures.
    if (a.chargeNow || a.chargeFull || a.chargeFullDesign) {
        if (auto v = nonNegative(a.chargeNow)) nowMah = roundedDivision(double(*v), 1000.0);
        if (auto v = positive(a.chargeFull)) fullMah = roundedDivision(double(*v), 1000.0);
        if (auto v = positive(a.chargeFullDesign)) designMah = roundedDivision(double(*v), 1000.0);
    } else {
        // The design voltage comes first because it is fixed. The present voltage moves with load
        // and charge, and capacities derived from it would drift along.
        std::optional<qint64> microvolts = positive(a.voltageMinDesign);
        if (!microvolts) microvolts = positive(a.voltageNow);
        if (microvolts) {
            // µWh / µV = Ah.
            const double uV = double(*microvolts);
            // The factor 1000 turns Ah into mAh: 50,000,000 µWh at 11,400,000 µV gives 4386 mAh.
            if (auto v = nonNegative(a.energyNow)) nowMah = roundedDivision(double(*v) * 1000.0, uV);
            if (auto v = positive(a.energyFull)) fullMah = roundedDivision(double(*v) * 1000.0, uV);
            if (auto v = positive(a.energyFullDesign)) designMah = roundedDivision(double(*v) * 1000.0, uV);
        }
    }
    if (nowMah) entry.insert("AppleRawCurrentCapacity", *nowMah);
    // Checked again after the conversion, because a tiny positive reading can round to 0: 400 µAh
    // becomes 0 mAh.
    if (fullMah && *fullMah > 0) entry.insert("AppleRawMaxCapacity", *fullMah);
    if (designMah && *designMah > 0) entry.insert("DesignCapacity", *designMah);

    // The charge in percent. A lone 0 is what a battery that was never really
    // read reports (a phantom slot), so it counts only when the charge agrees.
    std::optional<qint64> percent;
    // The driver's own percentage wins while it lies in 1...100. Otherwise it is worked out from
    // the charge and clamped, as a battery can hold more than its recorded full charge: 4100 of
    // 4000 mAh gives 103, stored as 100. With neither source the key stays out.
    if (a.capacity && *a.capacity >= 1 && *a.capacity <= 100) {
        percent = *a.capacity;
    } else if (nowMah && fullMah && *fullMah > 0) {
        percent = std::clamp<qint64>(roundedDivision(double(*nowMah) * 100.0, double(*fullMah)), 0, 100);
    }
    if (percent) entry.insert("CurrentCapacity", *percent);

    if (auto v = positive(a.voltageNow)) entry.insert("Voltage", roundedDivision(double(*v), 1000.0));
    // Many drivers report the current and power unsigned; the status gives the direction.
    const auto signedByStatus = [&](long long value) -> qint64 {
        // The negation cannot overflow, since integerOf lets through nothing beyond
        // kAbsurdAttribute in either direction.
        const long long magnitude = value < 0 ? -value : value;
        if (discharging) return -magnitude;
        if (charging) return magnitude;
        return value;
    };
    // While discharging, 1,500,000 µA and -1,500,000 µA both become -1500 mA.
    if (a.currentNow) entry.insert("Amperage", roundedDivision(double(signedByStatus(*a.currentNow)), 1000.0));
    if (a.powerNow) {
        entry.insert("PowerTelemetryData",
                     QVariantMap{{"BatteryPower", roundedDivision(double(signedByStatus(*a.powerNow)), 1000.0)}});
    }
    if (charging) {
        if (auto v = positive(a.constantChargeCurrent)) {
            entry.insert("ChargerData", QVariantMap{{"ChargingCurrent", roundedDivision(double(*v), 1000.0)}});
        }
    }
    if (a.cycleCount && *a.cycleCount >= 0 && *a.cycleCount <= SmartBatteryReader::kMaxPlausibleCycleCount) {
        entry.insert("CycleCount", static_cast<qint64>(*a.cycleCount));
    }
    // Tenths of a degree here, hundredths in the registry.
    if (a.temp && *a.temp > -1000 && *a.temp < 10000) entry.insert("Temperature", static_cast<qint64>(*a.temp * 10));

    // 5400 s gives 90 minutes. A reading of 0 or less is left out, yet 1 to 29 s round to 0
    // minutes and are entered.
    const auto minutes = [](std::optional<long long> seconds) -> std::optional<qint64> {
        if (!seconds || *seconds <= 0) return std::nullopt;
        return roundedDivision(double(*seconds), 60.0);
    };
    if (auto m = minutes(a.timeToEmptyAvg)) entry.insert("AvgTimeToEmpty", *m);
    if (auto m = minutes(a.timeToFullAvg)) entry.insert("AvgTimeToFull", *m);
    // Any status but "Charging" takes the time to empty, a full battery's included.
    if (auto m = minutes(charging ? a.timeToFullNow : a.timeToEmptyNow)) entry.insert("TimeRemaining", *m);
    return entry;
}

}  // namespace

SmartBatteryReader::SmartBatteryReader(QString root) : m_classDir(root + QStringLiteral("/sys/class/power_supply")) {}

// Counts the attempt before reading, so files the driver lacks are included in m_filesRead.
std::string_view SmartBatteryReader::textOf(ProcFile& file) {
    ++m_filesRead;
    return text::trimmed(file.readAttribute());
}

// The whole text must be one decimal number: "12abc", an empty file and a value too large for long
// long all give none.
std::optional<long long> SmartBatteryReader::integerOf(ProcFile& file) {
    const std::string_view value = textOf(file);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    if (number > kAbsurdAttribute || number < -kAbsurdAttribute) return std::nullopt;
    return number;
}

// The reference stays valid while other supplies are added, as a std::map does not move its
// elements; it ends when read() erases that supply.
SmartBatteryReader::Supply& SmartBatteryReader::supply(const std::string& name) {
    const auto found = m_supplies.find(name);
    if (found != m_supplies.end()) return found->second;
    const QString folder = m_classDir + '/' + QString::fromStdString(name) + '/';
    return m_supplies
        .try_emplace(name, Supply{m_files.file(folder + "type"), m_files.file(folder + "scope"),
                                  m_files.file(folder + "online")})
        .first->second;
}

// Keeps the files of one battery at a time and reuses them while the name stays the same. The
// files are added in the order of kBatteryAttributeNames, which is what makes
// BatteryAttribute::Index fit.
SmartBatteryReader::Battery& SmartBatteryReader::battery(const std::string& name) {
    if (!m_battery || m_battery->name != name) {
        m_battery.reset();  // its places go to the new battery's files
        const QString folder = m_classDir + '/' + QString::fromStdString(name) + '/';
        Battery battery{name, {}};
        battery.attributes.reserve(BatteryAttribute::count);
        for (const char* attribute : kBatteryAttributeNames)
            battery.attributes.push_back(m_files.file(folder + attribute));
        m_battery = std::move(battery);
    }
    return *m_battery;
}

std::optional<QVariantMap> SmartBatteryReader::read() {
    m_filesRead = 0;
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(m_classDir.toLocal8Bit().constData())) {
        while (const dirent* item = ::readdir(listing)) {
            if (item->d_name[0] != '.') names.emplace_back(item->d_name);
        }
        ::closedir(listing);
    } else {
        // Without a listing nothing vouches for the kept files, so all are let go and the next
        // successful read starts afresh.
        m_supplies.clear();
        m_battery.reset();
        return std::nullopt;
    }
    // readdir promises no order. Sorting makes the cut and the choice of battery repeatable (BAT0
    // before BAT1), and the binary search below depends on it.
    std::sort(names.begin(), names.end());
    // Every supply looked at costs reads on each poll; machines have a handful.
    if (names.size() > kMaxSupplies) names.resize(kMaxSupplies);
    // A supply gone from the listing lets its files go.
    std::erase_if(m_supplies,
                  [&](const auto& kept) { return !std::binary_search(names.begin(), names.end(), kept.first); });

    std::optional<std::string> batteryName;
    bool externalSupplySeen = false;
    bool externalOnline = false;
    // Runs on after a battery is found, because an external supply may come later by name.
    for (const std::string& name : names) {
        Supply& files = supply(name);
        const std::string type(textOf(files.type));
        if (type == "Battery") {
            // Batteries of mice and keyboards say so in their scope.
            if (!batteryName && textOf(files.scope) != "Device") batteryName = name;
        } else if (isExternalSupplyType(type)) {
            // One online supply among several is enough, and a later offline one does not undo it.
            externalSupplySeen = true;
            if (integerOf(files.online).value_or(0) == 1) externalOnline = true;
        }
    }
    if (!batteryName) {
        m_battery.reset();
        return std::nullopt;
    }

    Battery& files = battery(*batteryName);
    const Attributes attributes = readAttributes(
        std::string(textOf(files.attributes[BatteryAttribute::status])),
        [&](BatteryAttribute::Index attribute) { return integerOf(files.attributes[attribute]); });
    // Gone between the listing and the reads (hot-unplug), or an empty slot.
    if (!attributes.anyRead() || attributes.present == 0) return std::nullopt;
    // A supply that was seen decides ExternalConnected even when offline; with none, registryEntry
    // falls back to the battery's status.
    return registryEntry(attributes, externalSupplySeen ? std::optional<bool>(externalOnline) : std::nullopt);
}

}  // namespace vantle::platform
