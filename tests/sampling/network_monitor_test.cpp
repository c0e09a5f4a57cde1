/*
 * Drives the network monitor over a fixture tree of system files and a private bus, and checks the
 * interface, rates, names and histories it publishes. Most tests write byte counters, run one pass
 * at a chosen time on the monitor's queue, and drain the main thread before they read the results.
 * Rates depend on the pass before, so the order of writes and passes within a test matters. The
 * timer test lets real time run instead, and the last test compares the monitor with the machine's
 * own route and address.
 */
#include "platform/interface_address_reader.h"
#include "platform/network_route_reader.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/network_monitor.h"
#include "settings/developer_mode_store.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/fake_network_manager.h"
#include "support/fixture_tree.h"
#include "support/german_number_locale.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>
#include <optional>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Clock = NetworkMonitor::Clock;

// The interface that holds the default route in the laptop fixture, so tests that leave the route
// table alone end up on it.
const QByteArray kWifi = "wlp0s20f3";

// Fixture for passes at made-up times, with the interface joined to "Home Net" and the UI visible
// unless a test says otherwise.
class NetworkMonitorPass : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(networkManager.isRegistered());
        networkManager.setJoined(kWifi, "Home Net");
        MonitorActivity::setIsUIVisible(true);
    }
    // Visibility is set through a static call and outlives the monitor, so it is put back to
    // hidden here.
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        DefaultsSandbox::TearDown();
    }
    // Sets the running totals, in bytes, not the amount moved since the last pass. Both files must
    // be written before the pass that is to see them.
    void setCounters(const QString& iface, quint64 received, quint64 sent) {
        tree.write("sys/class/net/" + iface + "/statistics/rx_bytes", QByteArray::number(received) + "\n");
        tree.write("sys/class/net/" + iface + "/statistics/tx_bytes", QByteArray::number(sent) + "\n");
    }
    // One pass at `at` on the monitor's queue, then its publication.
    void pass(NetworkMonitor& monitor, Clock::duration at) {
        // The wait for the queue keeps the captured references valid and the pass finished before
        // the drain. Without the drain the checks would read the values of the pass before.
        monitor.queue().sync([&] { monitor.sampleAt(t0 + at); });
        test::drainMainThread();
    }

    // Declared ahead of the fake network manager, which needs the bus address when it is built;
    // members are built in this order and destroyed in reverse.
    test::PrivateBus bus{test::PrivateBus::Kind::System};
    test::FakeNetworkManager networkManager{bus.address()};
    test::FixtureTree tree{"linux/intel-laptop"};
    // One fixed origin for all passes of a test, so intervals are exact and a second between
    // passes costs no waiting.
    const Clock::time_point t0 = Clock::now();
};

// Counters hold totals from before the monitor looked, so a first reading can only be a baseline
// and both rates are 0.
TEST_F(NetworkMonitorPass, FirstPassFindsTheInterfaceWithZeroRates) {
    NetworkMonitor monitor(tree.root());
    QSignalSpy snapshots(&monitor, &NetworkMonitor::snapshotChanged);
    // The change is told with every reading of the pass in place.
    std::optional<NetworkSnapshot> seenAtChange;
    QObject::connect(&monitor, &NetworkMonitor::snapshotChanged, &monitor, [&] { seenAtChange = monitor.snapshot(); });
    pass(monitor, 0s);
    ASSERT_TRUE(seenAtChange);
    // A signal sent halfway through the update would have captured a snapshot that differs from
    // the final one.
    EXPECT_EQ(*seenAtChange, monitor.snapshot());
    EXPECT_EQ(snapshots.count(), 1);
    EXPECT_EQ(monitor.interfaceName(), "wlp0s20f3");
    EXPECT_TRUE(monitor.isAvailable());
    EXPECT_EQ(monitor.downloadMbps(), 0.0);
    EXPECT_EQ(monitor.uploadMbps(), 0.0);
    EXPECT_EQ(monitor.wifiSSID(), "Home Net");
    EXPECT_EQ(monitor.localIP(), "—") << "the fixture's interface has no address on this machine";
}

// Passes whose readings hold tell no change, yet each one passes: what
// integrates over the passes advances while the network idles.
TEST_F(NetworkMonitorPass, OnlyAChangeIsToldAndEveryPassPasses) {
    NetworkMonitor monitor(tree.root());
    // Gives the histories their capacity; without it the size checked at the end would stay 0.
    monitor.applyVisibilityToHistories();
    QSignalSpy snapshots(&monitor, &NetworkMonitor::snapshotChanged);
    QSignalSpy passes(&monitor, &NetworkMonitor::passed);
    setCounters(kWifi, 1'000'000, 500'000);
    for (int tick = 0; tick < 4; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(snapshots.count(), 1) << "the counters stood still: zero rates throughout";
    EXPECT_EQ(passes.count(), 4);
    setCounters(kWifi, 2'250'000, 500'000);
    // 1,250,000 more bytes in one second is 10 Mbps down, which differs from the zero rates before
    // and so is told.
    pass(monitor, 4s);
    EXPECT_EQ(snapshots.count(), 2);
    EXPECT_EQ(passes.count(), 5);
    EXPECT_EQ(monitor.downloadHistory().size(), 5) << "the histories follow the passes";
}

// Who looks the weather up follows the network: a pass on the same one is no
// change, another one found at a later lookup is.
TEST_F(NetworkMonitorPass, TheNetworkNameIsToldOnlyWhenItChanges) {
    NetworkMonitor monitor(tree.root());
    QSignalSpy snapshots(&monitor, &NetworkMonitor::snapshotChanged);
    // Nine passes in a row take in a repeated lookup, which finds the same network and must stay
    // silent.
    for (int tick = 0; tick < 9; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(snapshots.count(), 1) << "from none to the first network only";
    EXPECT_EQ(monitor.wifiSSID(), "Home Net");
    // Another network is found at the next lookup, on the 8th pass from the last.
    networkManager.setJoined(kWifi, "Office");
    // The lookup can fall on any of these eight passes; the total of two changes shows that the
    // new name was told once.
    for (int tick = 9; tick < 17; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(monitor.wifiSSID(), "Office");
    EXPECT_EQ(snapshots.count(), 2);
}

// A network without a name (wired) is shown by its interface: its change is
// told once, or its weather would never be looked up.
TEST_F(NetworkMonitorPass, ANetworkWithoutANameIsToldOnceByItsInterface) {
    // Set before the monitor exists, so that its first lookup already finds no name.
    networkManager.setNotJoined(kWifi);
    NetworkMonitor monitor(tree.root());
    QSignalSpy snapshots(&monitor, &NetworkMonitor::snapshotChanged);
    for (int tick = 0; tick < 9; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(monitor.wifiSSID(), "");
    EXPECT_EQ(monitor.interfaceName(), "wlp0s20f3");
    EXPECT_EQ(snapshots.count(), 1);
}

// A rate is the byte difference times 8, over a million, over the seconds between passes. Here
// 1,250,000 bytes down give 10 Mbps and 250,000 up give 2.
TEST_F(NetworkMonitorPass, RatesAreDecimalMegabitsOverTheInterval) {
    NetworkMonitor monitor(tree.root());
    setCounters(kWifi, 1'000'000, 500'000);
    pass(monitor, 0s);
    setCounters(kWifi, 2'250'000, 750'000);
    pass(monitor, 1s);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 10.0);
    EXPECT_DOUBLE_EQ(monitor.uploadMbps(), 2.0);
    EXPECT_EQ(NetworkMonitor::formatRate(monitor.downloadMbps()), "10.0 Mbps");

    // Closer than 0.2 s: no rate, but the baseline moves on.
    setCounters(kWifi, 3'000'000, 750'000);
    pass(monitor, 1s + 150ms);
    EXPECT_EQ(monitor.downloadMbps(), 0.0);
    setCounters(kWifi, 3'250'000, 750'000);
    // 250,000 bytes since the pass at 1.15 s give 2 Mbps. Measured from the pass at 1 s it would
    // be 1,000,000 bytes over 1.15 s, about 7 Mbps.
    pass(monitor, 2s + 150ms);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 2.0);

    // A counter that goes backwards gives 0, never a wrapped or negative rate.
    setCounters(kWifi, 100, 750'000);
    pass(monitor, 3s + 150ms);
    EXPECT_EQ(monitor.downloadMbps(), 0.0);
    setCounters(kWifi, 125'100, 750'000);
    // 125,100 less the restarted 100 is 125,000 bytes, which is 1 Mbps over the second.
    pass(monitor, 4s + 150ms);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 1.0) << "measured from the restarted counter";
}

TEST_F(NetworkMonitorPass, AChangeOfInterfaceOrAFailedReadStartsANewBaseline) {
    NetworkMonitor monitor(tree.root());
    setCounters(kWifi, 1'000'000, 1'000'000);
    setCounters("enp0s31f6", 900'000'000'000, 900'000'000'000);
    pass(monitor, 0s);
    // The laptop is docked: the wired interface takes the default route. It is
    // found at the next lookup, on the 8th pass.
    tree.write("proc/net/route",
               "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
               "enp0s31f6\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    // There is no pass at 1 s, so these bring the count to seven and the one at 8 s is the eighth.
    // Until then the monitor stays with the interface it knows, though the route has moved.
    for (int tick = 2; tick < 8; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(monitor.interfaceName(), "wlp0s20f3");
    pass(monitor, 8s);
    EXPECT_EQ(monitor.interfaceName(), "enp0s31f6");
    EXPECT_EQ(monitor.downloadMbps(), 0.0) << "no spike from two interfaces' counters";
    EXPECT_EQ(monitor.wifiSSID(), "") << "a wired interface has no network name";
    setCounters("enp0s31f6", 900'000'125'000, 900'000'000'000);
    pass(monitor, 9s);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 1.0);

    // The counters cannot be read for one pass: no rate then, and none from zero after.
    tree.remove("sys/class/net/enp0s31f6/statistics/rx_bytes");
    pass(monitor, 10s);
    EXPECT_EQ(monitor.downloadMbps(), 0.0);
    setCounters("enp0s31f6", 900'000'250'000, 900'000'000'000);
    // The failed read must drop the old baseline as well: kept from 9 s, it would give 125,000
    // bytes over 2 s, or 0.5 Mbps. This pass only sets the new one, and the next has a rate again.
    pass(monitor, 11s);
    EXPECT_EQ(monitor.downloadMbps(), 0.0) << "a fresh baseline, not 900 GB in a second";
    setCounters("enp0s31f6", 900'000'375'000, 900'000'000'000);
    pass(monitor, 12s);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 1.0);
}

// With no interface found the lookup does not wait for its eighth pass: the one at 1 s already
// finds en0.
TEST_F(NetworkMonitorPass, WithoutAnInterfaceItSaysSoAndLooksAgainNextPass) {
    tree.write("proc/net/route",
               "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
    tree.write("proc/net/ipv6_route", "");
    NetworkMonitor monitor(tree.root());
    pass(monitor, 0s);
    EXPECT_EQ(monitor.interfaceName(), "—");
    EXPECT_FALSE(monitor.isAvailable());
    EXPECT_EQ(monitor.downloadMbps(), 0.0);

    // Only a tunnel has the default route, and en0 has seen traffic: en0 it is.
    tree.write("proc/net/route",
               "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
               "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n");
    // Nothing received and 12 bytes sent is traffic enough for en0 to be picked.
    setCounters("en0", 0, 12);
    pass(monitor, 1s);
    EXPECT_EQ(monitor.interfaceName(), "en0");
    EXPECT_TRUE(monitor.isAvailable());
}

// The shown name keeps the valid é. The line break becomes a backslash and an n, the byte ff,
// which is no UTF-8, becomes the replacement character, and the direction mark is spelled out as
// its code point.
TEST_F(NetworkMonitorPass, ANetworkNameIsShownAsTextWhateverItsBytes) {
    // A name that would break its line and turn around what follows it.
    networkManager.setJoined(kWifi, "Caf\xc3\xa9\n\xff:\xe2\x80\xaeGuest");
    NetworkMonitor monitor(tree.root());
    pass(monitor, 0s);
    const QString replacement(QChar::ReplacementCharacter);
    EXPECT_EQ(monitor.wifiSSID(), QString::fromUtf8("Café") + "\\n" + replacement + ":\\u{202E}Guest");

    // It is looked up again only with the interface, every 8th pass.
    networkManager.setNotJoined(kWifi);
    // The name has gone from the bus, but between lookups the last one found stays on show.
    pass(monitor, 1s);
    EXPECT_FALSE(monitor.wifiSSID().isEmpty());
    for (int tick = 2; tick <= 8; ++tick) pass(monitor, std::chrono::seconds(tick));
    EXPECT_EQ(monitor.wifiSSID(), "");
}

// Two forms of the name are needed: the raw one to find its files, the escaped one for display.
// The literal is split before "0pne" because a hex escape would otherwise swallow the 0 as one
// more digit.
TEST_F(NetworkMonitorPass, AnInterfaceNameIsShownAsTextAndReadAsItIs) {
    // Any user may make a device and name it: an escape and a turn of direction.
    const QString odd = QString::fromUtf8(
        "\x1b[31m\xe2\x80\xae"
        "0pne");
    tree.write("proc/net/route",
               "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + odd.toUtf8() +
                   "\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    setCounters(odd, 1'000'000, 0);
    NetworkMonitor monitor(tree.root());
    pass(monitor, 0s);
    EXPECT_EQ(monitor.interfaceName(), "\\u{001B}[31m\\u{202E}0pne");
    setCounters(odd, 1'125'000, 0);
    pass(monitor, 1s);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 1.0) << "its counters are read under the name as it is";
}

// Sizing follows visibility at the moment of the call: while visible it gives room, while hidden
// it empties both histories. Hiding alone stops the growth but keeps what was there.
TEST_F(NetworkMonitorPass, HistoriesGrowOnlyWhileVisibleAndSized) {
    NetworkMonitor monitor(tree.root());
    setCounters(kWifi, 1'000'000, 1'000'000);
    pass(monitor, 0s);
    EXPECT_TRUE(monitor.downloadHistory().isEmpty()) << "rings of capacity 0 until sized";

    monitor.applyVisibilityToHistories();
    setCounters(kWifi, 1'250'000, 1'000'000);
    pass(monitor, 1s);
    // 250,000 bytes in one second are 2 Mbps. The pass before sizing left no entry behind.
    EXPECT_EQ(monitor.downloadHistory(), QList<double>({2.0}));
    EXPECT_EQ(monitor.uploadHistory().size(), 1);

    MonitorActivity::setIsUIVisible(false);
    pass(monitor, 2s);
    EXPECT_EQ(monitor.downloadHistory().size(), 1) << "hidden: published, not appended";
    monitor.applyVisibilityToHistories();
    EXPECT_TRUE(monitor.downloadHistory().isEmpty());
    EXPECT_TRUE(monitor.uploadHistory().isEmpty());
}

// A counter swapped or rewritten under us (a jump of 2^52 bytes gave
// "36984585805.3 Gbps") is only a new baseline: nothing past 4 Tb/s, the
// fastest links with room to spare, is a rate.
TEST_F(NetworkMonitorPass, ACounterThatJumpsPastAnyLinkStartsANewBaseline) {
    constexpr quint64 kFourTerabits = 500'000'000'000;  // bytes in a second
    NetworkMonitor monitor(tree.root());
    setCounters(kWifi, 1'000'000, 1'000'000);
    pass(monitor, 0s);
    // Download steps one byte past the limit and upload lands exactly on it, so one pass shows
    // both sides of the border.
    setCounters(kWifi, 1'000'000 + kFourTerabits + 1, 1'000'000 + kFourTerabits);
    pass(monitor, 1s);
    EXPECT_EQ(monitor.downloadMbps(), 0.0) << "a byte past 4 Tb/s";
    EXPECT_DOUBLE_EQ(monitor.uploadMbps(), 4'000'000.0) << "4 Tb/s itself";
    // 125,000 bytes above the reading that was refused, so 1 Mbps comes out only if that reading
    // became the baseline.
    setCounters(kWifi, 1'125'001 + kFourTerabits, 1'000'000 + kFourTerabits);
    pass(monitor, 2s);
    EXPECT_DOUBLE_EQ(monitor.downloadMbps(), 1.0) << "measured from the new baseline";
}

// The limit is on the rate, not on the bytes: 1,000,000,000,000 bytes are allowed over two
// seconds, and one more is not.
TEST(NetworkMonitorRates, AStepPastAnyLinkIsNoRate) {
    const std::tuple<std::uint64_t, double, double> cases[] = {
        {500'000'000'000, 1.0, 4'000'000}, {500'000'000'001, 1.0, 0},  {1'000'000'000'000, 2.0, 4'000'000},
        {1'000'000'000'001, 2.0, 0},       {quint64{1} << 52, 1.0, 0}, {~std::uint64_t{0}, 1.0, 0},
    };
    for (const auto& [bytes, seconds, mbps] : cases) {
        EXPECT_DOUBLE_EQ(NetworkMonitor::rateMbps(bytes, 0, seconds), mbps) << bytes << " in " << seconds << " s";
    }
    EXPECT_EQ(NetworkMonitor::formatRate(4'000'000), "4000.0 Gbps") << "the most ever shown";
}

TEST(NetworkMonitorRates, FormatsRatesAtTheBorders) {
    EXPECT_DOUBLE_EQ(NetworkMonitor::rateMbps(1'250'000, 0, 1.0), 10.0);
    // The arguments are the new total, the old total and the seconds. A total that fell gives 0,
    // and so does a time of zero, which must not be divided by.
    EXPECT_EQ(NetworkMonitor::rateMbps(5, 10, 1.0), 0.0);
    EXPECT_EQ(NetworkMonitor::rateMbps(10, 5, 0.0), 0.0);

    // German writes a decimal comma, so this shows that rates keep their point whatever the
    // locale. The checks above run even where the locale is lacking.
    test::GermanNumberLocale german;
    if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this system (scripts/install-deps makes it)";
    // The unit is picked before rounding: 999.96 reads "1000 Mbps", not "1.0 Gbps". Decimals
    // shrink as the rate grows, two below 10, one below 100 and none from there to 1000. Under
    // 0.01 it is a plain 0, even for 0.0099, which would round up.
    struct Case {
        double mbps;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {1000, "1.0 Gbps"},      {2345.6, "2.3 Gbps"},  {999.96, "1000 Mbps"}, {100, "100 Mbps"},
        {10, "10.0 Mbps"},       {9.994, "9.99 Mbps"},  {0.01, "0.01 Mbps"},   {0.0099, "0 Mbps"},
        {0, "0 Mbps"},           {-5, "0 Mbps"},        {std::numeric_limits<double>::quiet_NaN(), "0 Mbps"},
        {std::numeric_limits<double>::infinity(), "—"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(NetworkMonitor::formatRate(c.mbps), c.text) << c.mbps;
}

// Fixture for the real timer, on a smaller tree; the UI starts hidden, and no network manager is
// put on the bus.
class NetworkMonitorTimer : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(bus.isRunning());
    }
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        DefaultsSandbox::TearDown();
    }
    test::PrivateBus bus{test::PrivateBus::Kind::System};
    test::FixtureTree tree{"linux/minimal-vm"};
};

TEST_F(NetworkMonitorTimer, StartSamplesAtOnceAndRunsOneTimerAtTheVisibilityInterval) {
    NetworkMonitor monitor(tree.root());
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 2.0) << "hidden";
    ASSERT_TRUE(test::spinUntil([&] { return monitor.isAvailable(); }, 10000)) << "the immediate pass";
    EXPECT_EQ(monitor.interfaceName(), "eth0");

    MonitorActivity::setIsUIVisible(true);
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 2.0) << "the interval is fixed when the timer is made";
    // Making the timer anew is what takes up the changed visibility, from 2 s hidden to 1 s
    // visible.
    monitor.startTimer();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 1.0);

    QSignalSpy published(&monitor, &NetworkMonitor::passed);
    ASSERT_TRUE(test::spinUntil([&] { return published.count() >= 2; }, 10000)) << "immediate pass, then the timer";
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    // A pass under way when it stopped has landed.
    monitor.queue().sync([] {});
    ASSERT_TRUE(test::drainMainThread());
    const int afterStop = static_cast<int>(published.count());
    // Longer than the 1 s interval, so a timer still running would fire within it.
    test::spinFor(1300);
    EXPECT_EQ(published.count(), afterStop) << "no pass after stop";
    EXPECT_EQ(monitor.interfaceName(), "eth0") << "values stay";
}

// Uses the real system files, so the expected values are read from the machine too. It holds
// without a network as well: no default route means a dash and not available.
TEST(NetworkMonitorLive, FollowsThisMachinesDefaultRoute) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::System);
    ASSERT_TRUE(bus.isRunning());
    NetworkMonitor monitor;
    monitor.queue().sync([&] { monitor.sample(); });
    ASSERT_TRUE(test::drainMainThread());
    const auto expected = platform::NetworkRouteReader("/").defaultInterface();
    EXPECT_EQ(monitor.interfaceName(), expected.value_or("—"));
    EXPECT_EQ(monitor.isAvailable(), expected.has_value());
    if (expected) {
        // An interface may have no IPv4 address, which is shown as a dash too.
        EXPECT_EQ(monitor.localIP(), platform::InterfaceAddressReader::ipv4Address(*expected).value_or("—"));
    }
}

}  // namespace
}  // namespace vantle
