// How one refresh gathers and merges the power-source API, pmset and the
// registry entry, on prepared dictionaries.
#include "battery/battery_test_support.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;

// A complete, discharging battery at 64 %, with extra laid over it. A valid value adds or replaces
// a key, and an invalid QVariant removes it, so {"Current Capacity", QVariant()} gives a source
// that reports no charge at all.
QVariantMap internalBattery(QVariantMap extra = {}) {
    QVariantMap d{{"Type", QStringLiteral("InternalBattery")},
                  {"Name", QStringLiteral("InternalBattery-0")},
                  {"Is Present", true},
                  {"Current Capacity", qint64(64)},
                  {"Power Source State", QStringLiteral("Battery Power")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (it.value().isValid()) {
            d.insert(it.key(), it.value());
        } else {
            d.remove(it.key());
        }
    }
    return d;
}

std::optional<Snapshot> fromSources(const QList<QVariantMap>& sources) {
    return BatteryMonitor::powerSourceSnapshot(sources);
}

TEST(PowerSourceAPI, TakesTheInternalBattery) {
    // A discharge current is negative and keeps its sign through to amperageMa.
    const auto s = fromSources({internalBattery({{"Time to Empty", qint64(192)}, {"Current", qint64(-624)}})});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPresent);
    EXPECT_EQ(s->levelPercent, 64);
    EXPECT_EQ(s->diagIOPSPercent, 64);
    EXPECT_TRUE(s->levelKnown);
    EXPECT_FALSE(s->isOnAC);
    EXPECT_EQ(s->timeRemainingMinutes, 192);
    EXPECT_EQ(s->remainingSource, "UPower");
    EXPECT_EQ(s->amperageMa, -624);
    EXPECT_EQ(s->powerSource, "InternalBattery-0");
    EXPECT_EQ(s->diagSourceLabel, "UPower");
}

TEST(PowerSourceAPI, EdgeCases) {
    // A charge above 100 is no reading: level 0, and the diagnostics say 0.
    auto s = fromSources({internalBattery({{"Current Capacity", qint64(101)}})});
    ASSERT_TRUE(s);
    // A rejected charge leaves the diagnostic value at 0, while a missing one below leaves it
    // empty. Both clear levelKnown, so a level of 0 means something only together with that flag.
    EXPECT_EQ(s->levelPercent, 0);
    EXPECT_EQ(s->diagIOPSPercent, 0);
    EXPECT_FALSE(s->levelKnown);
    // Without a charge the level is unknown, not 0 %.
    s = fromSources({internalBattery({{"Current Capacity", QVariant()}})});
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->diagIOPSPercent);
    EXPECT_FALSE(s->levelKnown);
    // None of these counts as a number of minutes, in either direction. With no minutes accepted,
    // no source is named for them either.
    for (const qint64 minutes : {qint64(-1), qint64(0), qint64(65535)}) {
        s = fromSources({internalBattery({{"Time to Empty", minutes}, {"Time to Full Charge", minutes}})});
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->timeRemainingMinutes);
        EXPECT_FALSE(s->timeToFullMinutes);
        EXPECT_TRUE(s->remainingSource.isEmpty());
    }
    // The source state still says "Battery Power" here; the charging flag alone is enough to put
    // the machine on AC.
    s = fromSources({internalBattery({{"Is Charging", true}})});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isOnAC);
    // Full means 100 % on AC, here without any charging flag.
    s = fromSources(
        {internalBattery({{"Power Source State", QStringLiteral("AC Power")}, {"Current Capacity", qint64(100)}})});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isFullyCharged);
    // A current of 0 or of an absurd size is left out.
    for (const qint64 current : {qint64(0), qint64(200000), qint64(-250000)}) {
        const auto withCurrent = fromSources({internalBattery({{"Current", current}})});
        ASSERT_TRUE(withCurrent);
        EXPECT_FALSE(withCurrent->amperageMa);
    }
    s = fromSources({internalBattery({{"Name", QVariant()}})});
    ASSERT_TRUE(s);
    // Without a name the power source state is shown instead.
    EXPECT_EQ(s->powerSource, "Battery Power");
}

// The level of the source taken, or none when none is.
std::optional<int> levelOf(const QList<QVariantMap>& sources) {
    const auto s = fromSources(sources);
    return s ? std::optional<int>(s->levelPercent) : std::nullopt;
}

TEST(PowerSourceAPI, WhichSourceIsTheBattery) {
    // This entry has no "Is Present" key and is still taken below, so a missing key does not count
    // as absent.
    const QVariantMap ups{
        {"Type", QStringLiteral("UPS")}, {"Name", QStringLiteral("Back-UPS")}, {"Current Capacity", qint64(90)}};
    // A lone source of another type is still taken, and so is one without a type.
    EXPECT_EQ(levelOf({ups}), 90);
    // The level of 64 comes from the helper's defaults; only the type was removed.
    EXPECT_EQ(levelOf({internalBattery({{"Type", QVariant()}})}), 64);
    // Two sources, neither internal: none.
    EXPECT_EQ(fromSources({ups, ups}), std::nullopt);
    // The internal battery wins although the UPS comes first, so the result is 64 and not 90.
    EXPECT_EQ(levelOf({ups, internalBattery()}), 64);
    // A battery that is not present is skipped; the next candidate is used.
    EXPECT_EQ(fromSources({internalBattery({{"Is Present", false}})}), std::nullopt);
    // Presence may also come as a number: 0 rules the first battery out, and the second gives 12.
    EXPECT_EQ(
        levelOf({internalBattery({{"Is Present", qint64(0)}}), internalBattery({{"Current Capacity", qint64(12)}})}),
        12);
    EXPECT_EQ(fromSources({}), std::nullopt);
    // No list at all gives the same result as an empty list.
    EXPECT_EQ(BatteryMonitor::powerSourceSnapshot(std::nullopt), std::nullopt);
}

TEST(PmsetMerge, OverridesTheChargeState) {
    // Starts out charging, on AC and with 100 minutes, so that each value pmset replaces can be
    // seen to change.
    const auto charging = fromSources({internalBattery({{"Is Charging", true}, {"Time to Empty", qint64(100)}})});
    ASSERT_TRUE(charging);
    Snapshot record = *charging;
    // The charging and AC flags are left at their defaults, and the merge takes them as pmset's
    // statement that the battery is discharging.
    Snapshot pmset;
    pmset.isPresent = true;
    pmset.levelPercent = 65;
    pmset.timeRemainingMinutes = 195;
    // The last argument is true for a record that came from the power-source API and false for the
    // blank one further down.
    BatteryMonitor::mergePmset(record, pmset, true);
    EXPECT_FALSE(record.isCharging);
    EXPECT_FALSE(record.isOnAC);
    EXPECT_EQ(record.levelPercent, 65);
    EXPECT_EQ(record.diagPmsetPercent, 65);
    // The level moves from 64 to 65, but the diagnostics keep what each source said: 64 from the
    // API and 65 from pmset.
    EXPECT_EQ(record.diagIOPSPercent, 64);
    EXPECT_EQ(record.timeRemainingMinutes, 195);
    EXPECT_EQ(record.remainingSource, "pmset");
    EXPECT_EQ(record.diagSourceLabel, "UPower + pmset");
    // Merged once more, the label stays.
    BatteryMonitor::mergePmset(record, pmset, true);
    EXPECT_EQ(record.diagSourceLabel, "UPower + pmset");

    // For a blank record the pmset percentage also fills the API's diagnostic field, and the label
    // names both sources all the same.
    Snapshot empty;
    BatteryMonitor::mergePmset(empty, pmset, false);
    EXPECT_EQ(empty.diagSourceLabel, "UPower + pmset");
    EXPECT_EQ(empty.diagIOPSPercent, 65);
}

TEST(PmsetMerge, WithoutPmsetThePowerSourceNamesTheMinutes) {
    // This source gives no minutes, yet after the merge it is named as their origin. A record
    // without an API reading, below, names none.
    const auto read = fromSources({internalBattery()});
    ASSERT_TRUE(read);
    Snapshot record = *read;
    BatteryMonitor::mergePmset(record, std::nullopt, true);
    EXPECT_EQ(record.remainingSource, "UPower");
    Snapshot noLevel;
    BatteryMonitor::mergePmset(noLevel, std::nullopt, false);
    EXPECT_TRUE(noLevel.remainingSource.isEmpty());
}

// Feeds prepared registry entries to registrySnapshot, which, unlike the merge functions, is
// called on a monitor object.
class Registry : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // The monitor is set up on the "absent" fixture, while the entries under test are passed
        // in by hand.
        m_monitor = monitorOn(sysfsFixture("absent"));
    }
    // The time is fixed at 0 for each read, so results do not depend on the clock.
    std::optional<Snapshot> read(const QVariantMap& entry) { return m_monitor->registrySnapshot(entry, at(0)); }
    // Marks the entry as installed, so a row with a single field still yields a snapshot and a
    // missing value is due to that field alone.
    static QVariantMap battery(QVariantMap extra) {
        extra.insert("BatteryInstalled", true);
        return extra;
    }

private:
    std::unique_ptr<BatteryMonitor> m_monitor;
};

// A field of the snapshot as a number, or none where the field is empty.
using Field = std::function<std::optional<double>(const Snapshot&)>;

// Turns a member into a reader that returns a double, so int and double fields fit in one table.
// An empty field stays empty instead of becoming 0.
template <typename T>
Field field(std::optional<T> Snapshot::*member) {
    return [member](const Snapshot& s) -> std::optional<double> {
        if (!(s.*member)) return std::nullopt;
        return double(*(s.*member));
    };
}

// A plain double has no empty state, so this overload always yields a number and an expected
// nullopt can never match it.
Field field(double Snapshot::*member) {
    return [member](const Snapshot& s) -> std::optional<double> { return s.*member; };
}

TEST_F(Registry, FieldsOfAnInstalledBattery) {
    const QVariantMap charger{{"ChargingCurrent", 2000}};
    // One reader per field under test; the rows below pick theirs by name.
    const Field temperature = field(&Snapshot::temperatureCelsius), voltage = field(&Snapshot::voltageMv),
                current = field(&Snapshot::amperageMa), pack = field(&Snapshot::packWattsSigned),
                charge = field(&Snapshot::chargeWatts), health = field(&Snapshot::healthPercent);
    // Temperatures come in two scales: 35 is taken as degrees and 3015 as hundredths, 30.15. 8000
    // would be 80 degrees and is refused, and 150 fits neither scale. Cell voltages add up, 4100 +
    // 4095 + 4102 = 12297 mV. An unsigned 4294966296 is read as a signed 32-bit value by taking
    // off 2^32, which leaves -1000 mA.
    const struct {
        const char* name;
        // Power is mV times mA: 4000 x 1500 / 1000000 = 6 W, negative for the pack while the
        // charge power keeps only the size. The other way round, -9000 mW at 12000 mV gives -750
        // mA. A reported pack power of 50 is too small and becomes 0. While charging without a
        // measurement, 85 % of the adapter's watts is used, so 60 gives 51.
        QVariantMap entry;
        Field field;
        // Health is the full capacity over the design capacity: 4500 / 5000 is 90 %, and 5100 /
        // 5000 would be 102 % but is held at 100. A MaxCapacity of 95 is not taken as mAh, since
        // it would give a health of about 2 %. An empty expected value means the field must have
        // none.
        std::optional<double> expected;
        // clang-format off
    } rows[] = {
        {"temperature in centi-degrees", {{"Temperature", 3015}}, temperature, 30.15},
        {"temperature in degrees", {{"Temperature", 35}}, temperature, 35.0},
        {"temperature too hot to be real", {{"Temperature", 8000}}, temperature, std::nullopt},
        {"temperature between the scales", {{"Temperature", 150}}, temperature, std::nullopt},
        {"virtual temperature first", {{"VirtualTemperature", 2900}, {"Temperature", 3015}}, temperature, 29.0},
        {"cell temperature", {{"BatteryData", QVariantMap{{"CellTemperature", 2750}}}}, temperature, 27.5},

        {"cell voltages summed", {{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{4100, 4095, 4102}}}}}, voltage, 12297},
        {"implausible cell voltages", {{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{900, 50}}}}}, voltage, std::nullopt},
        {"no cell voltages", {{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{}}}}}, voltage, std::nullopt},
        {"pack voltage", {{"Voltage", 12480}}, voltage, 12480},
        {"raw voltage as text", {{"AppleRawBatteryVoltage", "12600"}}, voltage, 12600},
        {"data voltage padded", {{"BatteryData", QVariantMap{{"Voltage", " 11900\n"}}}}, voltage, 11900},

        {"current as its unsigned 32-bit pattern", {{"Amperage", qint64(4294966296)}}, current, -1000},
        {"a small pack power counts as zero", {{"PowerTelemetryData", QVariantMap{{"BatteryPower", 50}}}}, pack, 0},
        {"measured charge power", {{"PowerTelemetryData", QVariantMap{{"BatteryPower", 50}}}, {"Voltage", 4000}, {"Amperage", -1500}}, charge, 6.0},
        {"measured pack power", {{"PowerTelemetryData", QVariantMap{{"BatteryPower", 50}}}, {"Voltage", 4000}, {"Amperage", -1500}}, pack, -6.0},
        {"pack power without a current", {{"PowerTelemetryData", QVariantMap{{"BatteryPower", -9000}}}, {"Voltage", 12000}}, pack, -9.0},
        {"current from the pack power", {{"PowerTelemetryData", QVariantMap{{"BatteryPower", -9000}}}, {"Voltage", 12000}}, current, -750},
        {"the adapter stands in while charging", {{"IsCharging", true}, {"AdapterDetails", QVariantMap{{"Watts", 60}}}}, charge, 51.0},

        // The charger's current fills a missing reading but never turns a discharge into a charge.
        {"discharge kept over the charger", {{"Amperage", -1200}, {"ChargerData", charger}}, current, -1200},
        {"zero current filled by the charger", {{"Amperage", 0}, {"ChargerData", charger}}, current, 2000},
        {"no current filled by the charger", {{"ChargerData", charger}}, current, 2000},
        {"zero current is none", {{"Amperage", 0}}, current, std::nullopt},

        {"health from the raw capacity", {{"DesignCapacity", 5000}, {"AppleRawMaxCapacity", 4500}}, health, 90},
        {"health at most 100", {{"DesignCapacity", 5000}, {"AppleRawMaxCapacity", 5100}}, health, 100},
        {"a percentage is no capacity", {{"DesignCapacity", 5000}, {"MaxCapacity", 95}}, health, std::nullopt},
        {"health from the nominal capacity", {{"DesignCapacity", 5000}, {"NominalChargeCapacity", 4750}}, health, 95},
        {"no design capacity", {{"DesignCapacity", 0}, {"AppleRawMaxCapacity", 4500}}, health, std::nullopt},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Names the row in a failure message, since the assertions below are the same for all
        // rows.
        SCOPED_TRACE(row.name);
        const std::optional<Snapshot> snapshot = read(battery(row.entry));
        ASSERT_TRUE(snapshot.has_value());
        const std::optional<double> value = row.field(*snapshot);
        // Presence is compared first, so the dereferences below are valid. A failed ASSERT leaves
        // the whole test, and later rows are then not run.
        ASSERT_EQ(value.has_value(), row.expected.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *row.expected);
        }
    }
}

TEST_F(Registry, Presence) {
    // A current capacity does not outweigh both flags being false, though without flags it is
    // enough, as below.
    EXPECT_EQ(read({{"BatteryInstalled", false}, {"built-in", false}, {"CurrentCapacity", 50}}), std::nullopt);
    // A cycle count alone is no evidence of a battery.
    EXPECT_EQ(read({{"CycleCount", 10}}), std::nullopt);
    // A capacity suffices without any installed flag, and a design capacity counts even when that
    // flag is false.
    for (const QVariantMap& entry : {QVariantMap{{"AppleRawMaxCapacity", 4000}}, QVariantMap{{"CurrentCapacity", 50}},
                                     QVariantMap{{"BatteryInstalled", false}, {"DesignCapacity", 5000}}}) {
        // QVariantMap sorts its keys, so the last entry is traced as BatteryInstalled.
        SCOPED_TRACE(entry.firstKey().toStdString());
        const auto snapshot = read(entry);
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_TRUE(snapshot->isPresent);
    }
}

TEST_F(Registry, LevelsMinutesAndFlags) {
    // The raw pair gives its own percentage, 3000 / 4000 = 75, kept apart from the level.
    auto s = read(
        battery({{"CurrentCapacity", 4100}, {"AppleRawCurrentCapacity", 3000}, {"AppleRawMaxCapacity", 4000}}));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->levelPercent, 0);  // a capacity in mAh is no percentage
    EXPECT_FALSE(s->diagIOKitCurrentCapacity);
    EXPECT_EQ(s->rawMahLevelPercent, 75);
    // The value inside BatteryData takes precedence over the one at the top.
    s = read(battery({{"StateOfCharge", 88}, {"BatteryData", QVariantMap{{"StateOfCharge", 87}}}}));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->chemicalSoC, 87);
    // 65535 is not accepted as minutes, so the next key, TimeRemaining, is used.
    s = read(battery({{"AvgTimeToEmpty", 65535}, {"TimeRemaining", 200}}));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->timeRemainingMinutes, 200);
    // Charging implies AC power. The 45 minutes go to the time to full, and TimeRemaining is not
    // taken as time to empty.
    s = read(battery({{"IsCharging", true}, {"AvgTimeToFull", 45}, {"TimeRemaining", 200}}));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->isOnAC);
    EXPECT_EQ(s->timeToFullMinutes, 45);
    EXPECT_FALSE(s->timeRemainingMinutes);
    // On AC without charging no minutes are read, and 100 % counts as full.
    s = read(battery({{"ExternalConnected", "Yes"}, {"CurrentCapacity", 100}, {"TimeRemaining", 200}}));
    ASSERT_TRUE(s.has_value());
    EXPECT_FALSE(s->timeRemainingMinutes);
    EXPECT_TRUE(s->isFullyCharged);
}

TEST(RegistryMerge, FillsWhatTheFirstSourcesLeft) {
    // Every value differs from what the API record below holds, so each result shows which side it
    // came from.
    Snapshot registry;
    registry.isPresent = true;
    registry.levelPercent = 55;
    registry.diagIOKitCurrentCapacity = 55;
    registry.amperageMa = -900;
    registry.packWattsSigned = -10.5;
    registry.chargeWatts = 10.5;
    registry.timeRemainingMinutes = 120;
    registry.isCharging = true;
    registry.isOnAC = true;

    Snapshot bare;
    // With false, no earlier source has been read, so the registry supplies the level, the minutes
    // and the charge state.
    BatteryMonitor::mergeRegistry(bare, registry, false);
    EXPECT_EQ(bare.levelPercent, 55);
    EXPECT_TRUE(bare.levelKnown);
    EXPECT_TRUE(bare.isPresent);
    EXPECT_EQ(bare.remainingSource, "sysfs");
    EXPECT_EQ(bare.diagSourceLabel, "sysfs");
    // Nothing else knew the charge state.
    EXPECT_TRUE(bare.isCharging);

    // The API already knows level, minutes and charge state but has no current or pack power, so
    // only those gaps are filled.
    const auto read = fromSources({internalBattery({{"Time to Empty", qint64(100)}})});
    ASSERT_TRUE(read);
    Snapshot fromAPI = *read;
    BatteryMonitor::mergeRegistry(fromAPI, registry, true);
    EXPECT_EQ(fromAPI.levelPercent, 64);
    EXPECT_EQ(fromAPI.amperageMa, -900);
    EXPECT_DOUBLE_EQ(fromAPI.packWattsSigned, -10.5);
    EXPECT_EQ(fromAPI.timeRemainingMinutes, 100);
    EXPECT_EQ(fromAPI.remainingSource, "UPower");
    EXPECT_EQ(fromAPI.diagSourceLabel, "UPower + sysfs");
    // The registry says charging, but the API had already said it was not, and the earlier source
    // is kept.
    EXPECT_FALSE(fromAPI.isCharging);
}

TEST(RegistryConverters, Table) {
    EXPECT_EQ(BatteryMonitor::registryBool(QVariant()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryBool(true), true);
    // Any number other than 0 is true, not just 1.
    EXPECT_EQ(BatteryMonitor::registryBool(qint64(2)), true);
    EXPECT_EQ(BatteryMonitor::registryBool(0), false);
    // Words are compared without regard to case.
    EXPECT_EQ(BatteryMonitor::registryBool("YES"), true);
    EXPECT_EQ(BatteryMonitor::registryBool("false"), false);
    // An unknown word gives no value rather than false, so callers can tell "no" from "not
    // understood".
    EXPECT_EQ(BatteryMonitor::registryBool("maybe"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryBool(QVariantList{}), std::nullopt);

    EXPECT_EQ(BatteryMonitor::registryInt(QVariant()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt(qint64(-42)), -42);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(BatteryMonitor::registryInt(12.9), 12);
    // Surrounding blanks and a leading plus are accepted, but the rest must be a whole decimal
    // number: a unit or a hex prefix voids the text.
    EXPECT_EQ(BatteryMonitor::registryInt(" +17 "), 17);
    EXPECT_EQ(BatteryMonitor::registryInt("-3"), -3);
    EXPECT_EQ(BatteryMonitor::registryInt(""), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt("12 mAh"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt("0x10"), std::nullopt);
    // NaN has no integer value, and converting it directly would be undefined in C++.
    EXPECT_EQ(BatteryMonitor::registryInt(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt(QVariantMap{}), std::nullopt);

    const QVariantMap dictionary{{"Watts", 96}, {"Text", " 12\n"}, {"Flag", true}};
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Watts"), 96);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Text"), 12);
    // A flag read as a number gives 1, so this lookup does not tell true from a real 1.
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Flag"), 1);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Missing"), std::nullopt);
    // A value that is not a dictionary gives the same empty result as a missing key, so nested
    // entries can be looked up without checking their type first.
    EXPECT_EQ(BatteryMonitor::dictionaryInt(96, "Watts"), std::nullopt);
}

}  // namespace
}  // namespace vantle::test
