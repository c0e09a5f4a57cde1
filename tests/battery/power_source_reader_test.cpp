/*
 * Checks how the devices of a UPower daemon are turned into power source descriptions. Each test
 * gives a fake daemon on the private system bus its devices and its on-battery answer, then calls
 * copyDescriptions, which asks the bus again every time. The result has three forms to keep apart:
 * no value when the daemon is absent or answers with errors, an empty list when it lists devices
 * that then stay silent, and otherwise one map per usable source.
 */
#include "platform/power_source_reader.h"

#include "battery/battery_test_support.h"
#include "support/fake_upower.h"
#include "support/own_process.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using platform::PowerSourceReader;

// Battery states as UPower numbers them. They are unsigned because the D-Bus property is.
constexpr uint kCharging = 1;
constexpr uint kDischarging = 2;
constexpr uint kFullyCharged = 4;

class UPowerSources : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // Joins the bus made by the base SetUp, so it can't be created earlier.
        m_upower = std::make_unique<FakeUPower>(systemBus().address());
        ASSERT_TRUE(m_upower->isRegistered());
    }
    FakeUPower& upower() { return *m_upower; }

private:
    std::unique_ptr<FakeUPower> m_upower;
};

TEST_F(UPowerSources, ListsTheSystemBatteryUnderThePowerSourceKeys) {
    const QVariantMap linePower{{"Type", uint(1)}, {"PowerSupply", true}, {"Online", true}};
    QVariantMap mouse = FakeUPower::battery(40, kDischarging, 0, 0, 0, 0);
    // Type 5 is a mouse, and its battery does not power the machine. Neither it nor the line power
    // entry may show up, which is why one source is left of three devices.
    mouse["Type"] = uint(5);
    mouse["PowerSupply"] = false;
    upower().setDevices({linePower, FakeUPower::battery(63.6, kDischarging, 11520, 0, 7.24, 11.6), mouse});
    upower().setOnBattery(true);

    const auto sources = PowerSourceReader::copyDescriptions();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1);
    // Values are converted on the way: 63.6 % rounds to 64, 11520 s are 192 minutes, and a time to
    // full of 0 becomes -1 for unknown. 7.24 W / 11.6 V is 0.624 A, given in mA and negative while
    // discharging.
    const QVariantMap expected{
        {"Type", QStringLiteral("InternalBattery")},
        {"Name", QStringLiteral("BAT0")},
        {"Is Present", true},
        {"Current Capacity", qint64(64)},
        {"Max Capacity", qint64(100)},
        {"Is Charging", false},
        {"Power Source State", QStringLiteral("Battery Power")},
        {"Time to Empty", qint64(192)},
        {"Time to Full Charge", qint64(-1)},
        {"Current", qint64(-624)},  // 7.24 W at 11.6 V
    };
    EXPECT_EQ(sources->first(), expected);
}

TEST_F(UPowerSources, ChargingOnACAndAUps) {
    QVariantMap ups = FakeUPower::battery(100, kFullyCharged, 0, 0, 0, 0);
    ups["Type"] = uint(3);
    ups["PowerSupply"] = true;
    // Without a native path there is nothing to name the source after, so the name falls back to
    // "device_1".
    ups["NativePath"] = QString();
    upower().setDevices({FakeUPower::battery(55, kCharging, 0, 5400, 24, 12.3), ups});
    upower().setOnBattery(false);

    const auto sources = PowerSourceReader::copyDescriptions();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 2);
    EXPECT_EQ(sources->at(0).value("Is Charging"), QVariant(true));
    EXPECT_EQ(sources->at(0).value("Power Source State"), QVariant(QStringLiteral("AC Power")));
    // 5400 s are 90 minutes. The current below is 24 W / 12.3 V = 1.951 A, positive because the
    // battery is charging.
    EXPECT_EQ(sources->at(0).value("Time to Full Charge"), QVariant(qint64(90)));
    EXPECT_EQ(sources->at(0).value("Current"), QVariant(qint64(1951)));
    EXPECT_EQ(sources->at(1).value("Type"), QVariant(QStringLiteral("UPS")));
    EXPECT_EQ(sources->at(1).value("Name"), QVariant(QStringLiteral("device_1")));
}

// A battery that says present but has never been read: 0 % and no energy.
TEST_F(UPowerSources, APhantomBatteryHasNoCharge) {
    QVariantMap phantom = FakeUPower::battery(0, kDischarging, 0, 0, 0, 0);
    phantom["Energy"] = 0.0;
    phantom["EnergyFull"] = 0.0;
    upower().setDevices({phantom});
    const auto sources = PowerSourceReader::copyDescriptions();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1);
    // The key is left out instead of being set to 0, so a reader can tell an unread battery from
    // an empty one.
    EXPECT_FALSE(sources->first().contains("Current Capacity"));
    // Without the daemon's answer there is no power-source state.
    upower().setOnBattery(std::nullopt);
    EXPECT_FALSE(PowerSourceReader::copyDescriptions()->first().contains("Power Source State"));
}

TEST_F(UPowerSources, ADaemonAnsweringErrorsGivesNothing) {
    upower().setDevices({FakeUPower::battery(50, kDischarging, 0, 0, 0, 0)});
    upower().setFailing(true);
    // No value rather than an empty list, which would claim that the daemon was heard and had no
    // sources.
    EXPECT_EQ(PowerSourceReader::copyDescriptions(), std::nullopt);
}

// A daemon stuck on its devices holds a refresh (and so quitting) for one
// timeout, not one per device: the calls are in flight together, and only so many.
TEST_F(UPowerSources, DevicesAreAskedAboutAllAtOnceAndOnlySoMany) {
    const int asked = PowerSourceReader::kMaxDevices;
    QList<QVariantMap> devices;
    // 60 devices are more than the reader's limit, so the sizes below show that the surplus is
    // never asked about. The levels run from 40 to 89.
    for (int i = 0; i < 60; ++i) devices.append(FakeUPower::battery(40 + i % 50, kDischarging, 0, 0, 0, 0));
    upower().setDevices(devices);
    upower().answerDevicesTogether(asked);
    const auto sources = PowerSourceReader::copyDescriptions();
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->size(), asked);
    EXPECT_EQ(upower().deviceRequests(), asked);

    upower().setSilentDevices(true);
    QElapsedTimer refresh;
    refresh.start();
    const auto silent = PowerSourceReader::copyDescriptions();
    // The one call limit of a few seconds, once for all the devices.
    EXPECT_LT(refresh.elapsed(), 6000);
    ASSERT_TRUE(silent);
    // The daemon did answer with its device list, so the result exists but has no entries.
    EXPECT_TRUE(silent->isEmpty());
    // The counter runs on from the first call, so twice the limit means that silent devices were
    // not asked a second time.
    EXPECT_EQ(upower().deviceRequests(), 2 * asked);
}

// Uses the base fixture on purpose: its system bus is running but has no daemon on it.
TEST_F(BatteryTest, NoUPowerOnTheBusGivesNothing) { EXPECT_EQ(PowerSourceReader::copyDescriptions(), std::nullopt); }

}  // namespace
}  // namespace vantle::test
