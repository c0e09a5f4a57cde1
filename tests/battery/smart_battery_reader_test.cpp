#include "platform/smart_battery_reader.h"

#include "battery/battery_test_support.h"
#include "support/fixture_tree.h"

#include <QHash>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace vantle::test {
namespace {

using platform::SmartBatteryReader;

QVariant n(qint64 value) { return QVariant(value); }

struct Case {
    const char* machine;
    std::optional<QVariantMap> entry;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.machine; }

class SysfsMapping : public ::testing::TestWithParam<Case> {};

// Each driver's files under the registry's names and units: µAh and µWh to
// mAh, µV to mV, µA and µW to signed mA and mW, seconds to minutes, tenths of
// a degree to hundredths.
TEST_P(SysfsMapping, GivesTheRegistryEntry) {
    SmartBatteryReader reader(sysfsFixture(GetParam().machine));
    EXPECT_EQ(reader.read(), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SysfsMapping,
    // clang-format off
    ::testing::Values(
        Case{"discharging",
             QVariantMap{{"BatteryInstalled", true}, {"built-in", true}, {"IsCharging", false},
                         {"FullyCharged", false}, {"ExternalConnected", false},
                         {"AppleRawCurrentCapacity", n(3420)}, {"AppleRawMaxCapacity", n(4500)},
                         {"DesignCapacity", n(5000)}, {"CurrentCapacity", n(76)}, {"Voltage", n(11850)},
                         {"Amperage", n(-1520)}, {"CycleCount", n(412)}, {"Temperature", n(3010)}}},
        // Energy-based: 27.5 Wh at 11.4 V design is 2412 mAh; charging from USB-C.
        Case{"charging",
             QVariantMap{{"BatteryInstalled", true}, {"built-in", true}, {"IsCharging", true},
                         {"FullyCharged", false}, {"ExternalConnected", true},
                         {"AppleRawCurrentCapacity", n(2412)}, {"AppleRawMaxCapacity", n(4386)},
                         {"DesignCapacity", n(5000)}, {"CurrentCapacity", n(55)}, {"Voltage", n(12300)},
                         {"PowerTelemetryData", QVariantMap{{"BatteryPower", n(24000)}}},
                         {"TimeRemaining", n(90)}}},
        Case{"full",
             QVariantMap{{"BatteryInstalled", true}, {"built-in", true}, {"IsCharging", false},
                         {"FullyCharged", true}, {"ExternalConnected", true},
                         {"AppleRawCurrentCapacity", n(4480)}, {"AppleRawMaxCapacity", n(4480)},
                         {"DesignCapacity", n(5000)}, {"CurrentCapacity", n(100)}, {"Voltage", n(12950)},
                         {"Amperage", n(0)}, {"CycleCount", n(87)}}},
        // Mains and a mouse battery only.
        Case{"absent", std::nullopt},
        Case{"removed", std::nullopt},
        // 0 % with no charge data is no reading of the charge: no CurrentCapacity.
        Case{"phantom",
             QVariantMap{{"BatteryInstalled", true}, {"built-in", true}, {"IsCharging", false},
                         {"FullyCharged", false}, {"ExternalConnected", false}}},
        // Non-numeric, empty, negative, zero design, millions of cycles, overflowing temperature.
        Case{"garbage",
             QVariantMap{{"BatteryInstalled", true}, {"built-in", true}, {"IsCharging", false},
                         {"FullyCharged", false}, {"ExternalConnected", false},
                         {"AppleRawCurrentCapacity", n(2000)}}}),
    // clang-format on
    [](const auto& info) { return std::string(info.param.machine); });

TEST(SysfsReader, NoSupplyFolderAtAll) {
    FixtureTree empty;
    SmartBatteryReader reader(empty.root());
    EXPECT_EQ(reader.read(), std::nullopt);
}

TEST(SysfsReader, DerivesThePercentFromTheChargeWhenCapacityIsMissing) {
    FixtureTree tree("battery/sysfs/discharging");
    tree.remove("sys/class/power_supply/BAT0/capacity");
    const auto entry = SmartBatteryReader(tree.root()).read();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("CurrentCapacity"), n(76));  // 3420 of 4500 mAh
}

TEST(SysfsReader, WithoutAMainsSupplyTheStatusTellsAboutExternalPower) {
    FixtureTree tree("battery/sysfs/full");
    tree.remove("sys/class/power_supply/AC");
    const auto entry = SmartBatteryReader(tree.root()).read();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("ExternalConnected"), QVariant(true));
}

TEST(SysfsReader, ABatteryRemovedBetweenTwoReadsIsGone) {
    FixtureTree tree("battery/sysfs/discharging");
    SmartBatteryReader reader(tree.root());
    ASSERT_TRUE(reader.read());
    tree.remove("sys/class/power_supply/BAT0");
    EXPECT_EQ(reader.read(), std::nullopt);
    tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
    tree.write("sys/class/power_supply/BAT0/present", "0\n");
    EXPECT_EQ(reader.read(), std::nullopt);
}

// A machine listing thousands of supplies costs no more than a few per read.
TEST(SysfsReader, LooksAtABoundedNumberOfSupplies) {
    FixtureTree tree("battery/sysfs/discharging");
    SmartBatteryReader reader(tree.root());
    ASSERT_TRUE(reader.read());
    const int usual = reader.filesReadLastTime();
    for (int i = 0; i < 300; ++i) {
        const QString supply = QString("sys/class/power_supply/ucsi-source-psy-%1/").arg(i, 4, 10, QChar('0'));
        tree.write(supply + "type", "USB\n");
        tree.write(supply + "online", "0\n");
    }
    const auto entry = reader.read();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("CurrentCapacity"), n(76));
    EXPECT_LE(reader.filesReadLastTime(), usual + 2 * int(SmartBatteryReader::kMaxSupplies));
}

// Counts the opens of every file in the watched folders, as the kernel sees them.
class OpenCounter {
public:
    OpenCounter() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenCounter() { ::close(m_fd); }
    bool watch(const QString& folder) {
        const int wd = inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), IN_OPEN);
        m_folders.insert(wd, QFileInfo(folder).fileName());
        return wd >= 0;
    }
    // Opens per "folder/file".
    QHash<QString, int> drain() {
        QHash<QString, int> opens;
        alignas(inotify_event) char buffer[8192];
        ssize_t length;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
                    ++opens[m_folders.value(event->wd) + '/' + QString::fromLocal8Bit(event->name)];
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int m_fd;
    QHash<int, QString> m_folders;
};

TEST(SysfsReader, ReadsEachAttributeFileOnceAndKeepsItOpen) {
    // A private copy: other test processes read the shared fixture at the same time.
    FixtureTree tree("battery/sysfs/discharging");
    const QString classDir = tree.root() + "/sys/class/power_supply";
    SmartBatteryReader reader(tree.root());
    OpenCounter counter;
    ASSERT_TRUE(counter.watch(classDir + "/BAT0"));
    ASSERT_TRUE(counter.watch(classDir + "/AC"));
    ASSERT_TRUE(reader.read());
    const QHash<QString, int> opens = counter.drain();
    ASSERT_FALSE(opens.isEmpty());
    for (auto it = opens.cbegin(); it != opens.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(opens.value("BAT0/capacity"), 1);
    EXPECT_EQ(opens.value("AC/online"), 1);
    // Attributes the reader does not use are not touched.
    EXPECT_FALSE(opens.contains("BAT0/model_name"));
    // The next refresh reads the files it kept open: it opens none it read.
    ASSERT_TRUE(reader.read());
    const QHash<QString, int> again = counter.drain();
    EXPECT_TRUE(again.isEmpty()) << "opened again: " << QStringList(again.keys()).join(' ').toStdString();
}

}  // namespace
}  // namespace vantle::test
