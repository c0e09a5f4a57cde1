// How one refresh gathers and merges the power-source API, pmset and the
// registry entry, on prepared dictionaries.
#include "battery/battery_test_support.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;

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
    EXPECT_EQ(s->levelPercent, 0);
    EXPECT_EQ(s->diagIOPSPercent, 0);
    EXPECT_FALSE(s->levelKnown);
    // Without a charge the level is unknown, not 0 %.
    s = fromSources({internalBattery({{"Current Capacity", QVariant()}})});
    EXPECT_FALSE(s->diagIOPSPercent);
    EXPECT_FALSE(s->levelKnown);
    for (const qint64 minutes : {qint64(-1), qint64(0), qint64(65535)}) {
        s = fromSources({internalBattery({{"Time to Empty", minutes}, {"Time to Full Charge", minutes}})});
        EXPECT_FALSE(s->timeRemainingMinutes);
        EXPECT_FALSE(s->timeToFullMinutes);
        EXPECT_TRUE(s->remainingSource.isEmpty());
    }
    s = fromSources({internalBattery({{"Is Charging", true}})});
    EXPECT_TRUE(s->isOnAC);
    s = fromSources({internalBattery({{"Power Source State", QStringLiteral("AC Power")},
                                      {"Current Capacity", qint64(100)}})});
    EXPECT_TRUE(s->isFullyCharged);
    // A current of 0 or of an absurd size is left out.
    for (const qint64 current : {qint64(0), qint64(200000), qint64(-250000)}) {
        EXPECT_FALSE(fromSources({internalBattery({{"Current", current}})})->amperageMa);
    }
    s = fromSources({internalBattery({{"Name", QVariant()}})});
    EXPECT_EQ(s->powerSource, "Battery Power");
}

TEST(PowerSourceAPI, WhichSourceIsTheBattery) {
    const QVariantMap ups{{"Type", QStringLiteral("UPS")}, {"Name", QStringLiteral("Back-UPS")},
                          {"Current Capacity", qint64(90)}};
    // A lone source of another type is still taken, and so is one without a type.
    EXPECT_EQ(fromSources({ups})->levelPercent, 90);
    EXPECT_EQ(fromSources({internalBattery({{"Type", QVariant()}})})->levelPercent, 64);
    // Two sources, neither internal: none.
    EXPECT_EQ(fromSources({ups, ups}), std::nullopt);
    EXPECT_EQ(fromSources({ups, internalBattery()})->levelPercent, 64);
    // A battery that is not present is skipped; the next candidate is used.
    EXPECT_EQ(fromSources({internalBattery({{"Is Present", false}})}), std::nullopt);
    EXPECT_EQ(fromSources({internalBattery({{"Is Present", qint64(0)}}), internalBattery({{"Current Capacity", qint64(12)}})})
                  ->levelPercent,
              12);
    EXPECT_EQ(fromSources({}), std::nullopt);
    EXPECT_EQ(BatteryMonitor::powerSourceSnapshot(std::nullopt), std::nullopt);
}

TEST(PmsetMerge, OverridesTheChargeState) {
    Snapshot record = *fromSources({internalBattery({{"Is Charging", true}, {"Time to Empty", qint64(100)}})});
    Snapshot pmset;
    pmset.isPresent = true;
    pmset.levelPercent = 65;
    pmset.timeRemainingMinutes = 195;
    BatteryMonitor::mergePmset(record, pmset, true);
    EXPECT_FALSE(record.isCharging);
    EXPECT_FALSE(record.isOnAC);
    EXPECT_EQ(record.levelPercent, 65);
    EXPECT_EQ(record.diagPmsetPercent, 65);
    EXPECT_EQ(record.diagIOPSPercent, 64);
    EXPECT_EQ(record.timeRemainingMinutes, 195);
    EXPECT_EQ(record.remainingSource, "pmset");
    EXPECT_EQ(record.diagSourceLabel, "UPower + pmset");
    // Merged once more, the label stays.
    BatteryMonitor::mergePmset(record, pmset, true);
    EXPECT_EQ(record.diagSourceLabel, "UPower + pmset");

    Snapshot empty;
    BatteryMonitor::mergePmset(empty, pmset, false);
    EXPECT_EQ(empty.diagSourceLabel, "UPower + pmset");
    EXPECT_EQ(empty.diagIOPSPercent, 65);
}

TEST(PmsetMerge, WithoutPmsetThePowerSourceNamesTheMinutes) {
    Snapshot record = *fromSources({internalBattery()});
    BatteryMonitor::mergePmset(record, std::nullopt, true);
    EXPECT_EQ(record.remainingSource, "UPower");
    Snapshot noLevel;
    BatteryMonitor::mergePmset(noLevel, std::nullopt, false);
    EXPECT_TRUE(noLevel.remainingSource.isEmpty());
}

class Registry : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        m_monitor = monitorOn(sysfsFixture("absent"));
    }
    std::optional<Snapshot> read(const QVariantMap& entry) { return m_monitor->registrySnapshot(entry, at(0)); }
    static QVariantMap battery(QVariantMap extra) {
        extra.insert("BatteryInstalled", true);
        return extra;
    }

private:
    std::unique_ptr<BatteryMonitor> m_monitor;
};

TEST_F(Registry, Temperature) {
    const std::vector<std::pair<QVariantMap, std::optional<double>>> cases{
        {{{"Temperature", 3015}}, 30.15},
        {{{"Temperature", 35}}, 35.0},
        {{{"Temperature", 8000}}, std::nullopt},
        {{{"Temperature", 150}}, std::nullopt},
        {{{"VirtualTemperature", 2900}, {"Temperature", 3015}}, 29.0},
        {{{"BatteryData", QVariantMap{{"CellTemperature", 2750}}}}, 27.5},
    };
    for (const auto& [keys, expected] : cases) EXPECT_EQ(read(battery(keys))->temperatureCelsius, expected);
}

TEST_F(Registry, Voltage) {
    EXPECT_EQ(read(battery({{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{4100, 4095, 4102}}}}}))->voltageMv,
              12297);
    EXPECT_EQ(read(battery({{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{900, 50}}}}}))->voltageMv,
              std::nullopt);
    EXPECT_EQ(read(battery({{"BatteryData", QVariantMap{{"CellVoltage", QVariantList{}}}}}))->voltageMv,
              std::nullopt);
    EXPECT_EQ(read(battery({{"Voltage", 12480}}))->voltageMv, 12480);
    EXPECT_EQ(read(battery({{"AppleRawBatteryVoltage", "12600"}}))->voltageMv, 12600);
    EXPECT_EQ(read(battery({{"BatteryData", QVariantMap{{"Voltage", " 11900\n"}}}}))->voltageMv, 11900);
}

TEST_F(Registry, CurrentAndPower) {
    // The unsigned 32-bit pattern of -1000.
    EXPECT_EQ(read(battery({{"Amperage", qint64(4294966296)}}))->amperageMa, -1000);
    const auto small = read(battery({{"PowerTelemetryData", QVariantMap{{"BatteryPower", 50}}}}));
    EXPECT_EQ(small->packWattsSigned, 0);
    const auto measured = read(battery({{"PowerTelemetryData", QVariantMap{{"BatteryPower", 50}}},
                                        {"Voltage", 4000},
                                        {"Amperage", -1500}}));
    EXPECT_DOUBLE_EQ(measured->chargeWatts, 6.0);
    EXPECT_DOUBLE_EQ(measured->packWattsSigned, -6.0);
    // Pack power without a current gives the current.
    const auto derived = read(battery({{"PowerTelemetryData", QVariantMap{{"BatteryPower", -9000}}}, {"Voltage", 12000}}));
    EXPECT_DOUBLE_EQ(derived->packWattsSigned, -9.0);
    EXPECT_EQ(derived->amperageMa, -750);
    // The adapter stands in while charging without a power reading.
    const auto adapter = read(battery({{"IsCharging", true}, {"AdapterDetails", QVariantMap{{"Watts", 60}}}}));
    EXPECT_DOUBLE_EQ(adapter->chargeWatts, 51.0);
}

// The charger's current fills a missing reading but never turns a discharge into a charge.
TEST_F(Registry, AChargingCurrentDoesNotFlipADischarge) {
    const QVariantMap charger{{"ChargingCurrent", 2000}};
    EXPECT_EQ(read(battery({{"Amperage", -1200}, {"ChargerData", charger}}))->amperageMa, -1200);
    EXPECT_EQ(read(battery({{"Amperage", 0}, {"ChargerData", charger}}))->amperageMa, 2000);
    EXPECT_EQ(read(battery({{"ChargerData", charger}}))->amperageMa, 2000);
    EXPECT_EQ(read(battery({{"Amperage", 0}}))->amperageMa, std::nullopt);
}

TEST_F(Registry, Health) {
    EXPECT_EQ(read(battery({{"DesignCapacity", 5000}, {"AppleRawMaxCapacity", 4500}}))->healthPercent, 90);
    EXPECT_EQ(read(battery({{"DesignCapacity", 5000}, {"AppleRawMaxCapacity", 5100}}))->healthPercent, 100);
    EXPECT_EQ(read(battery({{"DesignCapacity", 5000}, {"MaxCapacity", 95}}))->healthPercent, std::nullopt);
    EXPECT_EQ(read(battery({{"DesignCapacity", 5000}, {"NominalChargeCapacity", 4750}}))->healthPercent, 95);
    EXPECT_EQ(read(battery({{"DesignCapacity", 0}, {"AppleRawMaxCapacity", 4500}}))->healthPercent, std::nullopt);
}

TEST_F(Registry, Presence) {
    EXPECT_EQ(read({{"BatteryInstalled", false}, {"built-in", false}, {"CurrentCapacity", 50}}), std::nullopt);
    EXPECT_EQ(read({{"CycleCount", 10}}), std::nullopt);
    EXPECT_TRUE(read({{"AppleRawMaxCapacity", 4000}})->isPresent);
    EXPECT_TRUE(read({{"CurrentCapacity", 50}})->isPresent);
    EXPECT_TRUE(read({{"BatteryInstalled", false}, {"DesignCapacity", 5000}})->isPresent);
}

TEST_F(Registry, LevelsMinutesAndFlags) {
    auto s = read(battery({{"CurrentCapacity", 4100}, {"AppleRawCurrentCapacity", 3000}, {"AppleRawMaxCapacity", 4000}}));
    EXPECT_EQ(s->levelPercent, 0);  // a capacity in mAh is no percentage
    EXPECT_FALSE(s->diagIOKitCurrentCapacity);
    EXPECT_EQ(s->rawMahLevelPercent, 75);
    s = read(battery({{"StateOfCharge", 88}, {"BatteryData", QVariantMap{{"StateOfCharge", 87}}}}));
    EXPECT_EQ(s->chemicalSoC, 87);
    s = read(battery({{"AvgTimeToEmpty", 65535}, {"TimeRemaining", 200}}));
    EXPECT_EQ(s->timeRemainingMinutes, 200);
    s = read(battery({{"IsCharging", true}, {"AvgTimeToFull", 45}, {"TimeRemaining", 200}}));
    EXPECT_TRUE(s->isOnAC);
    EXPECT_EQ(s->timeToFullMinutes, 45);
    EXPECT_FALSE(s->timeRemainingMinutes);
    // On AC without charging no minutes are read, and 100 % counts as full.
    s = read(battery({{"ExternalConnected", "Yes"}, {"CurrentCapacity", 100}, {"TimeRemaining", 200}}));
    EXPECT_FALSE(s->timeRemainingMinutes);
    EXPECT_TRUE(s->isFullyCharged);
}

TEST(RegistryMerge, FillsWhatTheFirstSourcesLeft) {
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
    BatteryMonitor::mergeRegistry(bare, registry, false);
    EXPECT_EQ(bare.levelPercent, 55);
    EXPECT_TRUE(bare.levelKnown);
    EXPECT_TRUE(bare.isPresent);
    EXPECT_EQ(bare.remainingSource, "sysfs");
    EXPECT_EQ(bare.diagSourceLabel, "sysfs");
    // Nothing else knew the charge state.
    EXPECT_TRUE(bare.isCharging);

    Snapshot fromAPI = *BatteryMonitor::powerSourceSnapshot(QList<QVariantMap>{internalBattery({{"Time to Empty", qint64(100)}})});
    BatteryMonitor::mergeRegistry(fromAPI, registry, true);
    EXPECT_EQ(fromAPI.levelPercent, 64);
    EXPECT_EQ(fromAPI.amperageMa, -900);
    EXPECT_DOUBLE_EQ(fromAPI.packWattsSigned, -10.5);
    EXPECT_EQ(fromAPI.timeRemainingMinutes, 100);
    EXPECT_EQ(fromAPI.remainingSource, "UPower");
    EXPECT_EQ(fromAPI.diagSourceLabel, "UPower + sysfs");
    EXPECT_FALSE(fromAPI.isCharging);
}

TEST(RegistryConverters, Table) {
    EXPECT_EQ(BatteryMonitor::registryBool(QVariant()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryBool(true), true);
    EXPECT_EQ(BatteryMonitor::registryBool(qint64(2)), true);
    EXPECT_EQ(BatteryMonitor::registryBool(0), false);
    EXPECT_EQ(BatteryMonitor::registryBool("YES"), true);
    EXPECT_EQ(BatteryMonitor::registryBool("false"), false);
    EXPECT_EQ(BatteryMonitor::registryBool("maybe"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryBool(QVariantList{}), std::nullopt);

    EXPECT_EQ(BatteryMonitor::registryInt(QVariant()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt(qint64(-42)), -42);
    EXPECT_EQ(BatteryMonitor::registryInt(12.9), 12);
    EXPECT_EQ(BatteryMonitor::registryInt(" +17 "), 17);
    EXPECT_EQ(BatteryMonitor::registryInt("-3"), -3);
    EXPECT_EQ(BatteryMonitor::registryInt(""), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt("12 mAh"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt("0x10"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(BatteryMonitor::registryInt(QVariantMap{}), std::nullopt);

    const QVariantMap dictionary{{"Watts", 96}, {"Text", " 12\n"}, {"Flag", true}};
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Watts"), 96);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Text"), 12);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Flag"), 1);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(dictionary, "Missing"), std::nullopt);
    EXPECT_EQ(BatteryMonitor::dictionaryInt(96, "Watts"), std::nullopt);
}

}  // namespace
}  // namespace vantle::test
