/*
 * Checks how SensorsMonitor turns SMC keys into rows and how it refreshes and publishes them. The
 * row tests call collectEntries() directly on a reader, backed either by a fake SMC with chosen
 * keys or by a fixture directory. The monitor tests run real refreshes, which read away from the
 * test's thread, so they wait or drain the main thread before looking at entries(). Two subclasses
 * of the fake help there: one counts value reads, the other holds every call until a gate opens.
 * Tests that change a static platform or visibility flag put it back themselves.
 */
#include "foundation/vantle_platform.h"
#include "sampling/monitor_activity.h"
#include "sampling/sensors_monitor.h"

#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/fake_smc.h"
#include "support/fixture_tree.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vantle {
namespace {

using test::code;
using test::FakeSmc;
using test::sp78;
using Entry = SensorsMonitor::Entry;

// Fixed point with two fractional bits, high byte first: 1200 rpm becomes 4800, which is 0x12C0
// and gives the bytes 0x12, 0xC0.
std::vector<std::uint8_t> fpe2(double rpm) {
    const auto raw = static_cast<std::uint16_t>(rpm * 4);
    return {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)};
}
// High byte first as well: 19999 is 0x4E1F and gives 0x4E, 0x1F.
std::vector<std::uint8_t> ui16(unsigned value) {
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}
// Unlike the integer encoders, this keeps the byte order of the host.
std::vector<std::uint8_t> flt(float value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// The reader gets a factory instead of a client, and each call of it builds a fresh fake with its
// own copy of the keys. The optional counter records those calls; it is held as a plain pointer,
// so it must outlive any use of the factory.
std::shared_ptr<SMCReader> readerOf(std::vector<std::pair<std::uint32_t, FakeSmc::Key>> keys,
                                    std::atomic<int>* opened = nullptr) {
    return std::make_shared<SMCReader>([keys, opened]() -> std::unique_ptr<platform::SmcUserClient> {
        if (opened) ++*opened;
        auto fake = std::make_unique<FakeSmc>();
        fake->keys = keys;
        return fake;
    });
}

QStringList ids(const QList<Entry>& entries) {
    QStringList out;
    for (const Entry& e : entries) out << e.id;
    return out;
}

TEST(SensorsMonitor, ListsTheFirstFourteenTemperaturesThenTheFans) {
    std::vector<std::pair<std::uint32_t, FakeSmc::Key>> keys;
    QStringList temperatureKeys;
    for (int i = 0; i < 20; ++i) {
        // Gives twenty distinct four-character keys, TZ0Z to TZ9Z and then TZAZ to TZJZ, six more
        // than the list will show.
        const QString key = QString("TZ%1Z").arg(QChar(i < 10 ? '0' + i : 'A' + i - 10));
        temperatureKeys << key;
        keys.push_back({platform::fourCharCode(key), {code("sp78"), sp78(30 + i + 0.4)}});
    }
    keys.push_back({code("F0Ac"), {code("fpe2"), fpe2(1200)}});    // Intel Macs and hwmon: fixed point
    keys.push_back({code("F1Ac"), {code("ui16"), ui16(0)}});       // stopped: no row
    keys.push_back({code("F2Ac"), {code("ui16"), ui16(19999)}});   // the highest speed shown
    keys.push_back({code("F0Mn"), {code("flt "), flt(1199.6f)}});  // Apple silicon: a float
    keys.push_back({code("F1Mn"), {code("ui16"), ui16(20000)}});   // out of range
    // A one-byte value: only the 1 counts, since reading both bytes as a 16-bit number would give
    // 256.
    keys.push_back({code("F1Md"), {code("ui8 "), {1, 0}}});
    const auto reader = readerOf(keys);

    const QList<Entry> entries = SensorsMonitor::collectEntries(*reader);
    QStringList expected;
    for (int i = 0; i < 14; ++i) expected << "t-" + temperatureKeys[i];
    // The fan rows keep the order of their keys. F1Ac is missing because it reads 0, and F1Mn
    // because 20000 is just past the highest speed shown.
    expected << "f-F0Ac"
             << "f-F2Ac"
             << "f-F0Mn"
             << "f-F1Md";
    EXPECT_EQ(ids(entries), expected);

    EXPECT_EQ(entries[0], (Entry{"t-TZ0Z", "TZ0Z", "Sensor TZ0Z", QString("System Management Controller key"), "30",
                                 QString::fromUtf8("°C"), "Temperatures"}));
    EXPECT_EQ(entries[13].value, "43");  // 43.4 without decimals
    // The name counts from one, so the digit 0 in the key becomes Fan 1.
    EXPECT_EQ(entries[14], (Entry{"f-F0Ac", "F0Ac", "Fan 1", std::nullopt, "1200", "RPM", "Fans"}));
    EXPECT_EQ(entries[15].value, "19999");
    EXPECT_EQ(entries[15].name, "Fan 3");
    // 1199.6 is rounded, not cut off to 1199.
    EXPECT_EQ(entries[16].value, "1200");
    EXPECT_EQ(entries[16].name, "Fan 1") << "a fan's minimum shares its name";
    EXPECT_EQ(entries[17].value, "1");
    EXPECT_EQ(entries[17].name, "Fan 2");
}

TEST(SensorsMonitor, ReadsTheMachinesSensorsThroughTheSmcKeys) {
    SMCReader desktop(test::linuxFixturesDir() + "/amd-desktop");
    const QList<Entry> entries = SensorsMonitor::collectEntries(desktop);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries[0], (Entry{"t-TC0D", "TC0D", "CPU Diode", QString("On-die sensor"), "61", QString::fromUtf8("°C"),
                                 "Temperatures"}));
    // The GPU's fan stands still; the board's two fans turn at their files' speeds.
    QList<Entry> fans;
    for (const Entry& e : entries) {
        if (e.group == "Fans") fans << e;
    }
    ASSERT_EQ(fans.size(), 2);
    // The numbers come from the keys, not from the position in the list, so leaving out the still
    // first fan does not turn Fan 2 into Fan 1.
    EXPECT_EQ(fans[0], (Entry{"f-F1Ac", "F1Ac", "Fan 2", std::nullopt, "850", "RPM", "Fans"}));
    EXPECT_EQ(fans[1], (Entry{"f-F2Ac", "F2Ac", "Fan 3", std::nullopt, "1100", "RPM", "Fans"}));

    SMCReader vm(test::linuxFixturesDir() + "/minimal-vm");
    EXPECT_TRUE(SensorsMonitor::collectEntries(vm).isEmpty()) << "no sensor at all";
}

TEST(SensorsMonitor, WhereTheSmcIsBarredNothingIsOpenedOrRead) {
    VantlePlatform::setIsMacOS26OrLater(true);
    std::atomic<int> opened{0};
    const auto reader = readerOf({{code("F0Ac"), {code("fpe2"), fpe2(1200)}}}, &opened);
    EXPECT_TRUE(SensorsMonitor::collectEntries(*reader).isEmpty());
    // A count of zero also shows that building the reader does not open the SMC; the factory runs
    // only when something is to be read.
    EXPECT_EQ(opened.load(), 0);
    VantlePlatform::setIsMacOS26OrLater(false);
}

TEST(SensorsMonitor, PollsFasterWhileTheUIIsVisible) {
    // Relies on the UI flag being false on entry, which is why the test sets it back at the end.
    EXPECT_EQ(SensorsMonitor::pollInterval(), 4.0);
    MonitorActivity::setIsUIVisible(true);
    EXPECT_EQ(SensorsMonitor::pollInterval(), 1.5);
    MonitorActivity::setIsUIVisible(false);
}

// An SMC that counts the reads of one key's value: a fan's, read once a refresh.
class CountingSmc : public FakeSmc {
public:
    CountingSmc(std::uint32_t key, std::shared_ptr<std::atomic<int>> reads) : m_key(key), m_reads(std::move(reads)) {}
    bool callStructMethod(std::uint32_t selector, const platform::SMCKeyData& in, platform::SMCKeyData& out) override {
        // Checking the command as well as the key leaves out requests about the key that do not
        // read its value. The counter is atomic because reads run on another thread than the
        // checks.
        if (in.key == m_key && in.data8 == static_cast<std::uint8_t>(platform::SMCCommand::readKey)) ++*m_reads;
        return FakeSmc::callStructMethod(selector, in, out);
    }

private:
    std::uint32_t m_key;
    std::shared_ptr<std::atomic<int>> m_reads;
};

TEST(SensorsMonitor, StartingAgainKeepsOneTimerAndRefreshesAtOnce) {
    auto refreshes = std::make_shared<std::atomic<int>>(0);
    SensorsMonitor monitor(std::make_shared<SMCReader>([refreshes]() -> std::unique_ptr<platform::SmcUserClient> {
        auto smc = std::make_unique<CountingSmc>(code("F0Ac"), refreshes);
        smc->keys = {{code("TC0P"), {code("sp78"), sp78(50)}}, {code("F0Ac"), {code("fpe2"), fpe2(1200)}}};
        return smc;
    }));
    monitor.start();
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.timerInterval(), 4.0);
    // The read is counted before its result reaches entries(), so the count alone would not prove
    // that there are rows to check.
    ASSERT_TRUE(test::spinUntil([&] { return *refreshes == 2 && !monitor.entries().isEmpty(); }, 10000))
        << "one refresh per start";
    EXPECT_EQ(ids(monitor.entries()), QStringList({"t-TC0P", "f-F0Ac"}));
    EXPECT_EQ(monitor.entries()[0].name, "CPU Package");
    // Gives a surplus refresh time to show up; the count must stay at one per start.
    test::spinFor(200);
    EXPECT_EQ(*refreshes, 2);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

// Whoever shows the sensors hears of them when a row moved, never for a
// refresh that read the same, and reads the new list when told.
TEST(SensorsMonitor, TellsOnlyWhenTheListMovedAndOnceItHoldsIt) {
    test::FixtureTree tree("linux/amd-desktop");
    SensorsMonitor monitor(std::make_shared<SMCReader>(tree.root()));
    const auto fanSpeeds = [&] {
        QStringList speeds;
        for (const Entry& e : monitor.entries()) {
            if (e.group == "Fans") speeds << e.value;
        }
        return speeds;
    };
    std::vector<QStringList> told;
    // The handler reads entries() during the signal, so a signal sent before the new list is in
    // place would record the old speeds.
    QObject::connect(&monitor, &SensorsMonitor::snapshotChanged, [&] { told.push_back(fanSpeeds()); });
    const auto refresh = [&] {
        monitor.refresh();
        // An empty job waits until the refresh queued before it has finished, and draining the
        // main thread then delivers its result. Without both steps the checks could run too early.
        monitor.queue().sync([] {});
        ASSERT_TRUE(test::drainMainThread());
    };
    refresh();
    refresh();
    EXPECT_EQ(told, std::vector<QStringList>({{"850", "1100"}})) << "the second refresh read the same";
    // Only the second fan's file changes, so exactly one more notice is expected, holding 850 and
    // 1250.
    tree.write("sys/class/hwmon/hwmon3/fan2_input", "1250\n");
    refresh();
    EXPECT_EQ(told, std::vector<QStringList>({{"850", "1100"}, {"850", "1250"}}));
}

// An SMC that answers only once the test lets it.
class GatedSmc : public FakeSmc {
public:
    // Shared by the test and the fake client; the flag is read and written only under the mutex.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    explicit GatedSmc(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    bool callStructMethod(std::uint32_t selector, const platform::SMCKeyData& in, platform::SMCKeyData& out) override {
        std::unique_lock lock(m_gate->mutex);
        // Testing the flag handles early wake-ups and lets calls made after the opening pass
        // straight through.
        m_gate->opened.wait(lock, [this] { return m_gate->open; });
        return FakeSmc::callStructMethod(selector, in, out);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

TEST(SensorsMonitor, ARefreshUnderWayStillPublishesAfterStop) {
    auto gate = std::make_shared<GatedSmc::Gate>();
    SensorsMonitor monitor(std::make_shared<SMCReader>([gate]() -> std::unique_ptr<platform::SmcUserClient> {
        auto smc = std::make_unique<GatedSmc>(gate);
        smc->keys = {{code("TC0D"), {code("sp78"), sp78(70)}}};
        return smc;
    }));
    monitor.start();
    // This has to return while the refresh is still held back: the gate opens further down on this
    // same thread, so waiting for the refresh here would hang the test.
    monitor.stop();
    test::spinFor(50);
    EXPECT_TRUE(monitor.entries().isEmpty());
    {
        // Setting the flag under the lock keeps a waiter from missing the change between its check
        // and its sleep.
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    // The value arrives although the monitor was stopped before the read could finish, so stop()
    // does not discard a refresh that has begun.
    ASSERT_TRUE(test::spinUntil([&] { return !monitor.entries().isEmpty(); }, 10000));
    EXPECT_EQ(monitor.entries()[0].value, "70");
}

}  // namespace
}  // namespace vantle
