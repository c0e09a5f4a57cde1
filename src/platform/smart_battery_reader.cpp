#include "platform/smart_battery_reader.h"

#include "platform/proc_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vantle::platform {

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// One small attribute file of a supply folder, read whole; empty when it can't be read.
class AttributeReader {
public:
    explicit AttributeReader(int& counter) : m_counter(counter) {}

    std::string_view read(int folder, const char* name) {
        ++m_counter;
        Fd file(::openat(folder, name, O_RDONLY | O_CLOEXEC));
        if (!file.valid()) return {};
        ssize_t n;
        do {
            n = ::read(file.get(), m_buffer.data(), m_buffer.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return {};
        return text::trimmed(std::string_view(m_buffer.data(), static_cast<size_t>(n)));
    }

    std::optional<long long> readInteger(int folder, const char* name) {
        const std::string_view value = read(folder, name);
        long long number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
        // No battery attribute comes near this; beyond it the file is garbage.
        if (number > kAbsurd || number < -kAbsurd) return std::nullopt;
        return number;
    }

private:
    static constexpr long long kAbsurd = 1'000'000'000'000LL;
    int& m_counter;
    std::array<char, 128> m_buffer{};
};

bool isExternalSupplyType(std::string_view type) {
    return type == "Mains" || type.starts_with("USB") || type == "Wireless";
}

std::optional<qint64> positive(std::optional<long long> value) {
    if (!value || *value <= 0) return std::nullopt;
    return *value;
}

std::optional<qint64> nonNegative(std::optional<long long> value) {
    if (!value || *value < 0) return std::nullopt;
    return *value;
}

qint64 roundedDivision(double numerator, double denominator) {
    return static_cast<qint64>(std::llround(numerator / denominator));
}

// The battery's raw readings, as the driver gives them (µAh, µWh, µV, µA, µW, s, tenths of °C).
struct Attributes {
    std::optional<long long> present, capacity;
    std::optional<long long> chargeNow, chargeFull, chargeFullDesign;
    std::optional<long long> energyNow, energyFull, energyFullDesign;
    std::optional<long long> voltageNow, voltageMinDesign, currentNow, powerNow;
    std::optional<long long> cycleCount, temp;
    std::optional<long long> timeToEmptyAvg, timeToFullAvg, timeToEmptyNow, timeToFullNow;
    std::optional<long long> constantChargeCurrent;
    std::string status;

    bool anyRead() const {
        return present || capacity || chargeNow || chargeFull || energyNow || energyFull || voltageNow || currentNow ||
               powerNow || !status.empty();
    }
};

Attributes readAttributes(int folder, AttributeReader& reader) {
    Attributes a;
    a.present = reader.readInteger(folder, "present");
    a.status = std::string(reader.read(folder, "status"));
    a.capacity = reader.readInteger(folder, "capacity");
    a.chargeNow = reader.readInteger(folder, "charge_now");
    a.chargeFull = reader.readInteger(folder, "charge_full");
    a.chargeFullDesign = reader.readInteger(folder, "charge_full_design");
    a.energyNow = reader.readInteger(folder, "energy_now");
    a.energyFull = reader.readInteger(folder, "energy_full");
    a.energyFullDesign = reader.readInteger(folder, "energy_full_design");
    a.voltageNow = reader.readInteger(folder, "voltage_now");
    a.voltageMinDesign = reader.readInteger(folder, "voltage_min_design");
    a.currentNow = reader.readInteger(folder, "current_now");
    a.powerNow = reader.readInteger(folder, "power_now");
    a.cycleCount = reader.readInteger(folder, "cycle_count");
    a.temp = reader.readInteger(folder, "temp");
    a.timeToEmptyAvg = reader.readInteger(folder, "time_to_empty_avg");
    a.timeToFullAvg = reader.readInteger(folder, "time_to_full_avg");
    a.timeToEmptyNow = reader.readInteger(folder, "time_to_empty_now");
    a.timeToFullNow = reader.readInteger(folder, "time_to_full_now");
    a.constantChargeCurrent = reader.readInteger(folder, "constant_charge_current");
    return a;
}

QVariantMap registryEntry(const Attributes& a, std::optional<bool> externalOnline) {
    QVariantMap entry;
    if (a.present) entry.insert("BatteryInstalled", *a.present == 1);
    entry.insert("built-in", true);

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
    if (a.chargeNow || a.chargeFull || a.chargeFullDesign) {
        if (auto v = nonNegative(a.chargeNow)) nowMah = roundedDivision(double(*v), 1000.0);
        if (auto v = positive(a.chargeFull)) fullMah = roundedDivision(double(*v), 1000.0);
        if (auto v = positive(a.chargeFullDesign)) designMah = roundedDivision(double(*v), 1000.0);
    } else {
        std::optional<qint64> microvolts = positive(a.voltageMinDesign);
        if (!microvolts) microvolts = positive(a.voltageNow);
        if (microvolts) {
            // µWh / µV = Ah.
            const double uV = double(*microvolts);
            if (auto v = nonNegative(a.energyNow)) nowMah = roundedDivision(double(*v) * 1000.0, uV);
            if (auto v = positive(a.energyFull)) fullMah = roundedDivision(double(*v) * 1000.0, uV);
            if (auto v = positive(a.energyFullDesign)) designMah = roundedDivision(double(*v) * 1000.0, uV);
        }
    }
    if (nowMah) entry.insert("AppleRawCurrentCapacity", *nowMah);
    if (fullMah && *fullMah > 0) entry.insert("AppleRawMaxCapacity", *fullMah);
    if (designMah && *designMah > 0) entry.insert("DesignCapacity", *designMah);

    // The charge in percent. A lone 0 is what a battery that was never really
    // read reports (a phantom slot), so it counts only when the charge agrees.
    std::optional<qint64> percent;
    if (a.capacity && *a.capacity >= 1 && *a.capacity <= 100) {
        percent = *a.capacity;
    } else if (nowMah && fullMah && *fullMah > 0) {
        percent = std::clamp<qint64>(roundedDivision(double(*nowMah) * 100.0, double(*fullMah)), 0, 100);
    }
    if (percent) entry.insert("CurrentCapacity", *percent);

    if (auto v = positive(a.voltageNow)) entry.insert("Voltage", roundedDivision(double(*v), 1000.0));
    // Many drivers report the current and power unsigned; the status gives the direction.
    const auto signedByStatus = [&](long long value) -> qint64 {
        const long long magnitude = value < 0 ? -value : value;
        if (discharging) return -magnitude;
        if (charging) return magnitude;
        return value;
    };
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

    const auto minutes = [](std::optional<long long> seconds) -> std::optional<qint64> {
        if (!seconds || *seconds <= 0) return std::nullopt;
        return roundedDivision(double(*seconds), 60.0);
    };
    if (auto m = minutes(a.timeToEmptyAvg)) entry.insert("AvgTimeToEmpty", *m);
    if (auto m = minutes(a.timeToFullAvg)) entry.insert("AvgTimeToFull", *m);
    if (auto m = minutes(charging ? a.timeToFullNow : a.timeToEmptyNow)) entry.insert("TimeRemaining", *m);
    return entry;
}

}  // namespace

SmartBatteryReader::SmartBatteryReader(QString root) : m_classDir(root + QStringLiteral("/sys/class/power_supply")) {}

std::optional<QVariantMap> SmartBatteryReader::read() {
    m_filesRead = 0;
    AttributeReader reader(m_filesRead);
    Fd classDir(::open(m_classDir.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!classDir.valid()) return std::nullopt;

    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir(::dup(classDir.get()))) {
        while (const dirent* item = ::readdir(listing)) {
            if (item->d_name[0] != '.') names.emplace_back(item->d_name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    // Every supply looked at costs opens on each poll; machines have a handful.
    if (names.size() > kMaxSupplies) names.resize(kMaxSupplies);

    std::optional<std::string> battery;
    bool externalSupplySeen = false;
    bool externalOnline = false;
    for (const std::string& name : names) {
        Fd supply(::openat(classDir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!supply.valid()) continue;
        const std::string type(reader.read(supply.get(), "type"));
        if (type == "Battery") {
            // Batteries of mice and keyboards say so in their scope.
            if (!battery && reader.read(supply.get(), "scope") != "Device") battery = name;
        } else if (isExternalSupplyType(type)) {
            externalSupplySeen = true;
            if (reader.readInteger(supply.get(), "online").value_or(0) == 1) externalOnline = true;
        }
    }
    if (!battery) return std::nullopt;

    Fd folder(::openat(classDir.get(), battery->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return std::nullopt;
    const Attributes attributes = readAttributes(folder.get(), reader);
    // Gone between the listing and the reads (hot-unplug), or an empty slot.
    if (!attributes.anyRead() || attributes.present == 0) return std::nullopt;
    return registryEntry(attributes, externalSupplySeen ? std::optional<bool>(externalOnline) : std::nullopt);
}

}  // namespace vantle::platform
