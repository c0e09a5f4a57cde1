// One refresh's collection: the power-source API (UPower), pmset, the
// smart-battery registry entry (sysfs) and the ioreg fallback, merged into
// one snapshot.
#include "battery/battery_monitor.h"

#include "platform/power_source_reader.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantle {

namespace {

// Accepts 1 to 65534 inclusive, so 0, negative numbers and 65535 count as no estimate.
bool inMinuteWindow(qint64 minutes) { return minutes >= 1 && minutes <= 65534; }
// An empty optional is outside the window, so a caller may copy the value after this one test.
bool inMinuteWindow(const std::optional<int>& minutes) { return minutes && inMinuteWindow(*minutes); }

// A number that does not fit an int is dropped rather than truncated: 3000000000 gives nothing,
// not a negative reading.
std::optional<int> toInt(std::optional<qint64> value) {
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// The division is in floating point, so a zero denominator yields infinity or NaN instead of a
// trap. That has to be caught before the cast, which is undefined for NaN. Results are held to 0
// to 100: 4500 of 5000 gives 90, and 5200 of 5000 gives 104, then 100.
std::optional<int> roundedPercent(double numerator, double denominator) {
    const double value = std::round(numerator / denominator * 100.0);
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

// A registry number that went through an unsigned 32-bit field: its low 32 bits as a signed number.
std::optional<qint64> corrected32(std::optional<qint64> value) {
    if (!value) return std::nullopt;
    // Plausible values pass untouched, so a number that is already signed is not reinterpreted.
    if (*value >= -499999 && *value <= 499999) return value;
    // For example 4294966096 is 1200 short of 2^32 and becomes -1200.
    const auto low = static_cast<qint64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value & 0xffffffff)));
    if (low >= -499999 && low <= 499999) return low;
    // If the low half is implausible too, the input comes back unchanged, so the result may still
    // be large and callers need their own range check.
    return value;
}

// A value that is no map and a missing key both give an invalid QVariant, so one isValid() test
// covers both.
QVariant dictionaryValue(const QVariant& dictionary, const QString& key) {
    if (dictionary.typeId() != QMetaType::QVariantMap) return {};
    return dictionary.toMap().value(key);
}

// Narrower than registryInt(), which also converts booleans and decimal text: use this where only
// a real numeric type may count.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Decimal text with an optional sign, nothing else.
std::optional<qint64> decimalInteger(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern limits the characters, not the size, so text beyond 64 bits still fails here and
    // gives nothing.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// Merges the sources in a fixed order, and the order decides who wins: pmset overrides the power
// source, while the registry fills gaps in level, times and charge state but replaces electrical
// and capacity readings. The previous sample and the smoothed drain go only to finishSnapshot(),
// which works on the merged record.
BatteryMonitor::Snapshot BatteryMonitor::readSnapshot(std::optional<int> prevLevel,
                                                      std::optional<TimePoint> prevSampleTime,
                                                      std::optional<double> smoothedDrainPctPerHour, TimePoint now) {
    const std::optional<Snapshot> powerSource = readPowerSourceSnapshot();
    Snapshot record = powerSource.value_or(Snapshot{});
    // A level of 0 counts as no level here, even when the power source reported it as known.
    const bool powerSourceHadLevel = record.levelPercent > 0;
    const std::optional<Snapshot> pmset = readPmsetSnapshot();
    mergePmset(record, pmset, powerSourceHadLevel);
    if (const auto registry = readRegistrySnapshot(now)) {
        // The registry's charging, AC and full flags are used only when neither earlier source
        // returned a snapshot.
        mergeRegistry(record, *registry, powerSource.has_value() || pmset.has_value());
    }
    applyIoregFallback(record, now);
    finishSnapshot(record, prevLevel, prevSampleTime, smoothedDrainPctPerHour, now);
    return record;
}

std::optional<BatteryMonitor::Snapshot> BatteryMonitor::readPowerSourceSnapshot() {
    return powerSourceSnapshot(platform::PowerSourceReader::copyDescriptions());
}

// Builds a snapshot from the first acceptable description; later ones are ignored, not merged.
// Nothing comes back when the list is absent or empty or when no entry qualifies.
std::optional<BatteryMonitor::Snapshot> BatteryMonitor::powerSourceSnapshot(
    const std::optional<QList<QVariantMap>>& descriptions) {
    if (!descriptions || descriptions->isEmpty()) return std::nullopt;
    const QVariantMap* accepted = nullptr;
    for (const QVariantMap& d : *descriptions) {
        const QString type = d.value("Type").typeId() == QMetaType::QString ? d.value("Type").toString() : QString();
        const QString name = d.value("Name").typeId() == QMetaType::QString ? d.value("Name").toString() : QString();
        // An entry without a textual type is accepted, and a sole entry is accepted whatever its
        // type. With two entries, one of another type is skipped unless its name contains
        // InternalBattery.
        const bool candidate = type.isEmpty() || type == QLatin1String("InternalBattery") ||
                               name.contains(QLatin1String("InternalBattery")) || descriptions->size() < 2;
        if (!candidate) continue;
        const QVariant present = d.value("Is Present");
        // Only a boolean or a number can rule the entry out. A missing flag, or one given as text,
        // leaves it accepted.
        if ((present.typeId() == QMetaType::Bool || isNumber(present)) && !registryBool(present).value_or(true)) {
            continue;
        }
        // The pointer refers into the caller's list, which outlives this call, so no map is
        // copied.
        accepted = &d;
        break;
    }
    if (accepted == nullptr) return std::nullopt;
    const QVariantMap& d = *accepted;

    Snapshot s;
    s.isPresent = true;
    s.diagSourceLabel = battery_source::powerSourceAPI;
    const QVariant capacity = d.value("Current Capacity");
    // Declared outside the block because the fully charged test at the end needs the reading as
    // well.
    std::optional<qint64> level;
    if (isNumber(capacity)) {
        level = registryInt(capacity);
        if (level && *level >= 0 && *level <= 100) {
            s.levelPercent = int(*level);
            s.diagIOPSPercent = int(*level);
            s.levelKnown = true;
        } else {
            s.diagIOPSPercent = 0;
        }
    }
    s.isCharging = registryBool(d.value("Is Charging")).value_or(false);
    // Charging implies external power, even if the state text is missing or says otherwise.
    s.isOnAC = d.value("Power Source State").toString() == QLatin1String("AC Power") || s.isCharging;
    const auto toEmpty = registryInt(d.value("Time to Empty"));
    if (toEmpty && inMinuteWindow(*toEmpty)) {
        s.timeRemainingMinutes = int(*toEmpty);
        s.remainingSource = battery_source::powerSourceAPI;
    }
    const auto toFull = registryInt(d.value("Time to Full Charge"));
    if (toFull && inMinuteWindow(*toFull)) {
        s.timeToFullMinutes = int(*toFull);
        s.remainingSource = battery_source::powerSourceAPI;
    }
    const auto current = registryInt(d.value("Current"));
    // Zero means no reading and leaves the field empty, as does a magnitude of 200000 or more.
    if (current && *current != 0 && std::llabs(*current) < 200000) s.amperageMa = int(*current);
    const QVariant name = d.value("Name");
    if (name.typeId() == QMetaType::QString) {
        s.powerSource = name.toString();
    } else {
        s.powerSource = s.isOnAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power");
    }
    // An unknown level can never count as full: the reading must be exactly 100, on AC and not
    // charging.
    s.isFullyCharged = s.isOnAC && !s.isCharging && level && *level == 100;
    return s;
}

// Lays the pmset reading over the record. It has to run before mergeRegistry(), which fills level
// and times only where they are still lacking.
void BatteryMonitor::mergePmset(Snapshot& record, const std::optional<Snapshot>& pmset, bool powerSourceHadLevel) {
    if (!pmset) {
        // Without pmset only the label of the time source can change, and only if the power source
        // gave a level above 0.
        if (powerSourceHadLevel &&
            (record.remainingSource.isEmpty() || record.remainingSource == battery_source::registry)) {
            record.remainingSource = battery_source::powerSourceAPI;
        }
        return;
    }
    // A pmset reading that reports no battery changes nothing, so it cannot erase one found by the
    // power source.
    if (!pmset->isPresent) return;
    record.isPresent = true;
    // A pmset level of 0 is not taken over; the level already in the record stands.
    if (pmset->levelPercent >= 1) {
        record.levelPercent = pmset->levelPercent;
        record.diagPmsetPercent = pmset->levelPercent;
        if (!record.diagIOPSPercent) record.diagIOPSPercent = pmset->levelPercent;
        record.levelKnown = true;
    }
    // These three are overwritten even with false, so they stay consistent with each other: if the
    // power source said charging and pmset says not, the record ends as not charging.
    record.isCharging = pmset->isCharging;
    record.isOnAC = pmset->isOnAC;
    record.isFullyCharged = pmset->isFullyCharged;
    if (inMinuteWindow(pmset->timeToFullMinutes)) {
        record.timeToFullMinutes = pmset->timeToFullMinutes;
        record.remainingSource = battery_source::pmset;
    }
    if (inMinuteWindow(pmset->timeRemainingMinutes)) {
        record.timeRemainingMinutes = pmset->timeRemainingMinutes;
        record.remainingSource = battery_source::pmset;
    }
    // Keeps the name from being appended a second time.
    if (record.diagSourceLabel.contains(battery_source::pmset)) return;
    if (!record.diagSourceLabel.isEmpty() && record.diagSourceLabel != battery_source::registry) {
        record.diagSourceLabel += QStringLiteral(" + ") + battery_source::pmset;
    } else {
        record.diagSourceLabel = battery_source::powerSourceAPI + QStringLiteral(" + ") + battery_source::pmset;
    }
}

std::optional<BatteryMonitor::Snapshot> BatteryMonitor::readRegistrySnapshot(TimePoint now) {
    const auto entry = m_registryReader.read();
    if (!entry) return std::nullopt;
    return registrySnapshot(*entry, now);
}

// Turns one registry entry into a snapshot of its own, without looking at the other sources. Many
// fields have several possible keys, tried in order of preference, and nothing is returned when
// the entry shows no sign of a battery.
std::optional<BatteryMonitor::Snapshot> BatteryMonitor::registrySnapshot(const QVariantMap& entry, TimePoint now) {
    const auto installed = registryBool(entry.value("BatteryInstalled"));
    const auto builtIn = registryBool(entry.value("built-in"));
    // Both flags must be there and both false to end here. If either is missing, the presence test
    // further down decides from the other values.
    if (installed && builtIn && !*installed && !*builtIn) return std::nullopt;

    const QVariant batteryData = entry.value("BatteryData");
    Snapshot s;
    s.rawCurrentMah = toInt(registryInt(entry.value("AppleRawCurrentCapacity")));
    s.rawMaxMah = toInt(registryInt(entry.value("AppleRawMaxCapacity")));
    // The nominal capacity stands in for a missing raw maximum, and from here on the percentage
    // and the health calculation use it as such.
    if (!s.rawMaxMah) s.rawMaxMah = toInt(registryInt(entry.value("NominalChargeCapacity")));
    s.designMah = toInt(registryInt(entry.value("DesignCapacity")));

    const auto currentCapacity = registryInt(entry.value("CurrentCapacity"));
    const bool capacityInRange = currentCapacity && *currentCapacity >= 0 && *currentCapacity <= 100;
    // An unusable capacity also becomes 0; levelKnown is what tells a real 0 percent from a
    // missing one.
    const int level = capacityInRange ? int(*currentCapacity) : 0;
    s.levelPercent = level;
    if (capacityInRange) {
        s.diagIOKitCurrentCapacity = level;
        s.levelKnown = true;
    }
    // The value inside BatteryData goes first, but an out-of-range one does not block the other:
    // 130 there and 64 at the top level gives 64.
    for (const auto& value : {dictionaryInt(batteryData, "StateOfCharge"), registryInt(entry.value("StateOfCharge"))}) {
        if (value && *value >= 0 && *value <= 100) {
            s.chemicalSoC = int(*value);
            break;
        }
    }
    if (s.rawCurrentMah && s.rawMaxMah && *s.rawMaxMah >= 1) {
        // For example 3120 of 4800 mAh gives 65.
        s.rawMahLevelPercent = roundedPercent(*s.rawCurrentMah, *s.rawMaxMah);
    }

    // Any one sign is enough: a true flag, a level above 0, or a design or maximum capacity. A
    // level of 0 alone proves nothing.
    if (installed.value_or(false) || builtIn.value_or(false) || level > 0 || s.designMah) {
        s.isPresent = true;
    } else if (s.rawMaxMah) {
        s.isPresent = true;
    } else {
        return std::nullopt;
    }

    const auto external = registryBool(entry.value("ExternalConnected"));
    const auto rawExternal = registryBool(entry.value("AppleRawExternalConnected"));
    s.isOnAC = external.value_or(false) || rawExternal.value_or(false);
    s.isCharging = registryBool(entry.value("IsCharging")).value_or(false);
    // Keeps the rule that a charging battery is on AC, even when both connection flags are false
    // or missing.
    if (s.isCharging) s.isOnAC = true;

    // Takes the first key whose value lies in the minute window, so a preferred value of 65535
    // falls through to the fallback key.
    const auto minutes = [&](const char* preferred, const char* fallback) -> std::optional<int> {
        for (const char* key : {preferred, fallback}) {
            const auto value = registryInt(entry.value(QLatin1String(key)));
            if (value && inMinuteWindow(*value)) return int(*value);
        }
        return std::nullopt;
    };
    const bool acWithoutCharging = s.isOnAC && !s.isCharging;
    // TimeRemaining serves both directions, so the charge state must be settled before it is filed
    // as time to full or time to empty. On AC without charging, neither is set.
    if (s.isCharging) {
        s.timeToFullMinutes = minutes("AvgTimeToFull", "TimeRemaining");
    } else if (!s.isOnAC) {
        s.timeRemainingMinutes = minutes("AvgTimeToEmpty", "TimeRemaining");
    }

    s.cycleCount = toInt(registryInt(entry.value("CycleCount")));

    std::optional<qint64> temperature;
    for (const char* key : {"VirtualTemperature", "Temperature", "AppleRawBatteryTemperature"}) {
        // The assignment inside the condition is meant: the first key that yields an integer ends
        // the search, even if it is 0.
        if ((temperature = registryInt(entry.value(QLatin1String(key))))) break;
    }
    if (!temperature) temperature = dictionaryInt(batteryData, "Temperature");
    if (!temperature) temperature = dictionaryInt(batteryData, "CellTemperature");
    if (temperature) {
        // Values from 201 up are read as hundredths of a degree, smaller ones as whole degrees:
        // 3050 gives 30.5 and 31 stays 31.
        const double celsius = *temperature >= 201 ? double(*temperature) / 100.0 : double(*temperature);
        // A reading outside the limits leaves the field empty; 150, for example, is taken as 150
        // degrees and dropped.
        if (celsius > -20 && celsius < 80) s.temperatureCelsius = celsius;
    }

    // Has to follow the capacity readings above, which it prefers to reading the entry again.
    s.healthPercent = healthPercent(entry, s.designMah, s.rawMaxMah, now);

    // Without the flag, a level of 100 on AC with no charging also counts as full.
    s.isFullyCharged = registryBool(entry.value("FullyCharged")).value_or(false) || (level > 99 && acWithoutCharging);

    // Voltage: a top-level reading, else one inside BatteryData, else the sum of the cells.
    std::optional<qint64> volts;
    // The first key present decides alone. If its value is 0 or no integer, the search moves on to
    // BatteryData, not to the next key here.
    for (const char* key : {"AppleRawBatteryVoltage", "Voltage", "LegacyBatteryInfo"}) {
        const QVariant value = entry.value(QLatin1String(key));
        if (!value.isValid()) continue;
        const auto v = registryInt(value);
        if (v && *v != 0) volts = v;
        break;
    }
    if (!volts) {
        // The same rule applies inside BatteryData. A CellVoltage list has no integer value, so it
        // leaves volts empty and is summed below.
        for (const char* key : {"Voltage", "AppleRawBatteryVoltage", "CellVoltage"}) {
            if (!dictionaryValue(batteryData, QLatin1String(key)).isValid()) continue;
            const auto v = dictionaryInt(batteryData, QLatin1String(key));
            if (v && *v != 0) volts = v;
            break;
        }
    }
    if (!volts) {
        const QVariant cells = dictionaryValue(batteryData, QStringLiteral("CellVoltage"));
        if (cells.typeId() == QMetaType::QVariantList) {
            const QVariantList list = cells.toList();
            if (!list.isEmpty() && isNumber(list.first())) {
                qint64 sum = 0;
                for (const QVariant& cell : list) {
                    // Entries that are not numbers are skipped; only the first one must be a
                    // number for the list to be used.
                    if (isNumber(cell)) sum += registryInt(cell).value_or(0);
                }
                const qint64 first = registryInt(list.first()).value_or(0);
                // Cells of 3850, 3845 and 3855 give 11550 mV. The first cell alone is used only
                // when negative entries pull the sum below 1001.
                if (sum >= 1001) {
                    volts = sum;
                } else if (first >= 1001) {
                    volts = first;
                }
            }
        }
    }
    if (volts && *volts >= 1) s.voltageMv = toInt(volts);

    // Current: an unsigned 32-bit pattern is a negative current.
    std::optional<qint64> current;
    for (const char* key : {"InstantAmperage", "Amperage", "AppleRawCurrent"}) {
        if ((current = registryInt(entry.value(QLatin1String(key))))) break;
    }
    // A missing reading becomes 0, so from here 0 means no current, and amperageMa stays empty
    // unless the charger supplies one.
    qint64 amps = corrected32(current.value_or(0)).value_or(0);
    // The charger's current stands in only for a missing reading: it must
    // never turn a discharge into a charge.
    if (amps == 0) {
        const auto charging = dictionaryInt(entry.value("ChargerData"), "ChargingCurrent");
        if (charging && *charging > 0) amps = *charging;
    }
    if (amps != 0) s.amperageMa = toInt(amps);

    const auto batteryPower = corrected32(dictionaryInt(entry.value("PowerTelemetryData"), "BatteryPower"));
    // The upper limit is needed because corrected32() may hand back a large number unchanged. A
    // power of -8500 mW passes and gives -8.5 W for the pack and 8.5 W as its magnitude.
    if (batteryPower && std::llabs(*batteryPower) >= 51 && std::llabs(*batteryPower) < 200000) {
        s.packWattsSigned = double(*batteryPower) / 1000.0;
        s.chargeWatts = std::fabs(s.packWattsSigned);
        // A current that was read is kept; only a missing one is derived from power and voltage.
        // With -8.5 W at 12000 mV the result is -708 mA. The voltage floor keeps the divisor from
        // being zero or tiny.
        if (!s.amperageMa && s.voltageMv && *s.voltageMv >= 1001) {
            const double milliamps = std::round(s.packWattsSigned * 1000.0 * 1000.0 / *s.voltageMv);
            if (std::fabs(milliamps) >= 6) s.amperageMa = int(milliamps);
        }
    } else if (s.voltageMv && s.amperageMa) {
        // Milliamps times millivolts are microwatts, hence the division by a million: -1500 mA at
        // 12000 mV is 18 W here and -18 W signed. Working in double avoids an int overflow in the
        // product.
        s.chargeWatts = std::fabs(double(*s.amperageMa)) * *s.voltageMv / 1000000.0;
        s.packWattsSigned = double(*s.amperageMa) * *s.voltageMv / 1000000.0;
    }

    const auto adapterWatts = dictionaryInt(entry.value("AdapterDetails"), "Watts");
    // With charging reported but hardly any power measured, the adapter's rating gives an
    // estimate: 60 W becomes 51 W. It is positive because it applies only while charging.
    if (adapterWatts && *adapterWatts >= 1 && s.isCharging && s.chargeWatts <= 0.2) {
        s.chargeWatts = double(*adapterWatts) * 0.85;
        s.packWattsSigned = s.chargeWatts;
    }
    return s;
}

// Adds the registry snapshot to a record that may already hold the other sources. Empty registry
// fields never erase a value already there.
void BatteryMonitor::mergeRegistry(Snapshot& record, const Snapshot& r, bool chargeStateKnown) {
    if (record.levelPercent <= 0) {
        // This test lets a real 0 percent through, which marks the level as known; the branch
        // below needs at least 1.
        if (r.diagIOKitCurrentCapacity && *r.diagIOKitCurrentCapacity <= 100) {
            record.levelPercent = *r.diagIOKitCurrentCapacity;
            record.levelKnown = true;
        } else if (r.levelPercent >= 1 && r.levelPercent <= 100) {
            record.levelPercent = r.levelPercent;
            record.levelKnown = true;
        }
    }
    if (!record.isPresent) record.isPresent = r.isPresent;
    if (!chargeStateKnown) {
        record.isCharging = r.isCharging;
        record.isOnAC = r.isOnAC;
        record.isFullyCharged = r.isFullyCharged;
    }
    // Unlike level and times, these readings replace what the record already has.
    if (r.amperageMa) record.amperageMa = r.amperageMa;
    if (r.voltageMv) record.voltageMv = r.voltageMv;
    // The signed value sets both fields, so the unsigned one stays its magnitude. Values up to
    // 0.05 W leave the earlier power in place.
    if (std::fabs(r.packWattsSigned) > 0.05) {
        record.packWattsSigned = r.packWattsSigned;
        record.chargeWatts = std::fabs(r.packWattsSigned);
    } else if (r.chargeWatts > 0.05) {
        record.chargeWatts = r.chargeWatts;
    }
    if (r.rawCurrentMah) record.rawCurrentMah = r.rawCurrentMah;
    if (r.rawMaxMah) record.rawMaxMah = r.rawMaxMah;
    if (r.designMah) record.designMah = r.designMah;
    if (r.cycleCount) record.cycleCount = r.cycleCount;
    if (r.temperatureCelsius) record.temperatureCelsius = r.temperatureCelsius;
    if (r.healthPercent) record.healthPercent = r.healthPercent;
    if (r.chemicalSoC) record.chemicalSoC = r.chemicalSoC;
    if (r.rawMahLevelPercent) record.rawMahLevelPercent = r.rawMahLevelPercent;
    if (r.diagIOKitCurrentCapacity) record.diagIOKitCurrentCapacity = r.diagIOKitCurrentCapacity;
    // An estimate from an earlier source is kept. The source label is set only if empty, so it
    // names the first source that supplied a time.
    if (!record.timeRemainingMinutes && inMinuteWindow(r.timeRemainingMinutes)) {
        record.timeRemainingMinutes = r.timeRemainingMinutes;
        if (record.remainingSource.isEmpty()) record.remainingSource = battery_source::registry;
    }
    if (!record.timeToFullMinutes && inMinuteWindow(r.timeToFullMinutes)) {
        record.timeToFullMinutes = r.timeToFullMinutes;
        if (record.remainingSource.isEmpty()) record.remainingSource = battery_source::registry;
    }
    if (record.diagSourceLabel.contains(battery_source::registry)) return;
    record.diagSourceLabel = record.diagSourceLabel.isEmpty()
                                 ? battery_source::registry
                                 : record.diagSourceLabel + QStringLiteral(" + ") + battery_source::registry;
}

// Tries a cached profiler value, then a fresh profiler reading, then a ratio of maximum to design
// capacity. The ratio is not cached, so while the profiler gives nothing it is asked again on each
// call.
std::optional<int> BatteryMonitor::healthPercent(const QVariantMap& entry, std::optional<int> designMah,
                                                 std::optional<int> rawMaxMah, TimePoint now) {
    // An entry expires once it is exactly 3600 seconds old, measured against the caller's time.
    if (m_profilerHealthCache && now - m_profilerHealthCache->second < std::chrono::seconds(3600)) {
        return m_profilerHealthCache->first;
    }
    if (const auto maximum = readProfilerBattery().maximumCapacity) {
        m_profilerHealthCache = std::make_pair(*maximum, now);
        return *maximum;
    }
    const std::optional<qint64> design = designMah ? std::optional<qint64>(*designMah)
                                                   : registryInt(entry.value("DesignCapacity"));
    // Without a design capacity of at least 1 there is nothing to divide by, so health stays
    // unknown.
    if (!design || *design < 1) return std::nullopt;
    const std::optional<qint64> maximum = rawMaxMah ? std::optional<qint64>(*rawMaxMah)
                                                    : registryInt(entry.value("AppleRawMaxCapacity"));
    // A maximum above the design capacity is reported as 100, since roundedPercent() limits the
    // result.
    if (maximum && *maximum > 0) return roundedPercent(double(*maximum), double(*design));
    const auto nominal = registryInt(entry.value("NominalChargeCapacity"));
    if (nominal && *nominal >= 1) return roundedPercent(double(*nominal), double(*design));
    const auto maxCapacity = registryInt(entry.value("MaxCapacity"));
    // Values up to 100 are refused: against a design capacity of 5000, a MaxCapacity of 100 would
    // come out as 2 percent health.
    if (!maxCapacity || *maxCapacity < 101) return std::nullopt;
    return roundedPercent(double(*maxCapacity), double(*design));
}

// Has three outcomes, so callers can tell a false flag from a missing or unreadable one and choose
// their own default.
std::optional<bool> BatteryMonitor::registryBool(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Numbers go through registryInt(), so 0.5 truncates to 0 and is false, and a number it cannot
    // convert is false as well.
    if (isNumber(value)) return registryInt(value).value_or(0) != 0;
    if (value.typeId() == QMetaType::QString) {
        // Case does not matter, but other text, including "1", gives no answer.
        const QString text = value.toString().toLower();
        if (text == QLatin1String("yes") || text == QLatin1String("true")) return true;
        if (text == QLatin1String("no") || text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

std::optional<qint64> BatteryMonitor::registryInt(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::ULongLong:
        // Above the signed range: the low 32 bits as a signed number, or nothing.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) return value.toLongLong();
        // For example 18446744073709550416, which is 1200 short of 2^64, becomes -1200.
        return static_cast<qint64>(static_cast<std::int32_t>(value.toULongLong() & 0xffffffff));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Casting a double outside the 64-bit range is undefined, so the limit sits just below
        // 2^63, about 9.22e18. What passes is cut toward zero: 99.9 gives 99.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
        return static_cast<qint64>(number);
    }
    // Surrounding white space is allowed, a unit is not: " 42 " gives 42 and "42 mAh" gives
    // nothing.
    case QMetaType::QString: return decimalInteger(value.toString().trimmed());
    default: return std::nullopt;
    }
}

// Gives nothing if the value is no map or lacks the key, so callers can pass the result of an
// entry lookup straight in without checking it first.
std::optional<qint64> BatteryMonitor::dictionaryInt(const QVariant& value, const QString& key) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap dictionary = value.toMap();
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd()) return std::nullopt;
    if (found->typeId() == QMetaType::QString) return decimalInteger(found->toString().trimmed());
    return registryInt(*found);
}

}  // namespace vantle
