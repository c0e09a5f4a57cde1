/*
 * Tests how the network readers pick the primary interface, read its byte counters, find its IPv4
 * address and name its wireless network. Input comes from fixture trees standing in for the file
 * system root, from routing table text, from a hand-built address list and from a fake
 * NetworkManager on a private bus, so the results don't depend on the machine's own network. Much
 * of it is malformed input: an empty optional is the expected answer wherever there is nothing
 * usable, and an interface name that is really a path must be refused.
 */
#include "platform/interface_address_reader.h"
#include "platform/interface_counters_reader.h"
#include "platform/network_route_reader.h"
#include "platform/wireless_network_reader.h"

#include "support/build_paths.h"
#include "support/fake_network_manager.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace vantle::platform {
namespace {

TEST(NetworkRouteReader, FindsThePhysicalDefaultRouteOfEachMachine) {
    struct Case {
        const char* machine;
        std::optional<QString> expected;
        const char* why;
    };
    const Case cases[] = {
        {"intel-laptop", "wlp0s20f3", "a VPN tunnel's lower metric does not count"},
        {"amd-desktop", "enp5s0", "no IPv4 default: the IPv6 one, past a virtual bridge and lo's reject route"},
        {"minimal-vm", "eth0", "a plain VM"},
        {"no-such-machine", std::nullopt, "no routing tables at all"},
    };
    for (const Case& c : cases) {
        // Each machine is a folder of fixtures used as the reader's root. The last one doesn't
        // exist, which has to come out as no interface and not as an error.
        NetworkRouteReader reader(test::linuxFixturesDir() + "/" + c.machine);
        EXPECT_EQ(reader.defaultInterface(), c.expected) << c.machine << ": " << c.why;
    }
}

TEST(NetworkRouteReader, ParsesOnlyUsableIPv4DefaultRoutes) {
    // The table as the kernel prints it, with this heading line first. Flags are hexadecimal bits:
    // 0003 is up (1) plus gateway (2), 0002 lacks the up bit, and 0201 is up plus reject (200).
    // Destination and mask must both be zero for a default route, so a mask of 000000FF rules a
    // line out.
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        std::string lines;
        std::optional<QString> expected;
    };
    // The first two cases hold the same routes in opposite order: eth0 wins both times because its
    // metric of 100 is below 600, not because of its place.
    const Case cases[] = {
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "eth0"},
        {"wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth0"},
        // Equal metrics: the first one listed.
        {"enp1s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "enp2s0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "enp1s0"},
        // Not up; a reject route; not a default route (mask); virtual interfaces.
        {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt},
        {"eth0\t00000000\t00000000\t0201\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt},
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t000000FF\t0\t0\t0\n", std::nullopt},
        {"wg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
         "veth12ab\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
         "br-5f1c\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
         "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         std::nullopt},
        // Cut short, garbled, and a name that is no interface name.
        {"eth0\t00000000\t0102A8C0\n", std::nullopt},
        {"eth0\t00000000\t0102A8C0\tzz\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt},
        {"../../etc\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt},
        // A name that is no UTF-8 would reach the paths as another name: the next route wins.
        {"wl\xcc\xf5\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "eth1"},
        // Nor one that ends inside a character, or starts with a byte-order mark a decoder drops.
        {"wl\xd0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "eth1"},
        {"\xef\xbb\xbf"
         "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "eth1"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkRouteReader::parseIPv4Default(header + c.lines), c.expected) << c.lines;
    }
    // Here even the heading is missing, unlike the empty case above, which still has it.
    EXPECT_EQ(NetworkRouteReader::parseIPv4Default(""), std::nullopt);
}

TEST(NetworkRouteReader, VirtualInterfacesAreNeverPrimary) {
    for (const char* name : {"lo", "tun0", "wg0", "tap1", "docker0", "veth9a8b7c", "br0", "br-1234", "virbr0"}) {
        EXPECT_TRUE(NetworkRouteReader::isVirtual(name)) << name;
    }
    // lowpan0 begins with "lo" and is still physical, so the loopback name has to match as a whole
    // and not as a prefix.
    for (const char* name : {"eth0", "enp5s0", "wlp0s20f3", "wlan0", "wwan0", "en0", "lowpan0"}) {
        EXPECT_FALSE(NetworkRouteReader::isVirtual(name)) << name;
    }
}

TEST(InterfaceCountersReader, ReadsBothCountersAndReportsFailures) {
    test::FixtureTree tree("linux/intel-laptop");
    InterfaceCountersReader reader(tree.root());
    auto counters = reader.read("wlp0s20f3");
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->receivedBytes, 1831228000u);
    EXPECT_EQ(counters->sentBytes, 204456120u);

    // Past 2^32: the kernel's counters are 64-bit.
    tree.write("sys/class/net/wlp0s20f3/statistics/rx_bytes", "6000000000\n");
    // The same reader sees the new value, so the file is read again on each call. Cut to 32 bits,
    // 6000000000 would come back as 1705032704.
    EXPECT_EQ(reader.read("wlp0s20f3")->receivedBytes, 6000000000u);

    EXPECT_EQ(reader.read("tun0")->sentBytes, 7000u) << "another interface";
    EXPECT_FALSE(reader.read("eth7")) << "no such interface";
    // The name becomes part of a path, so one that climbs out with ".." has to be refused before
    // anything is opened.
    EXPECT_FALSE(reader.read("../../../etc")) << "never a path outside the interface folder";
    // One unreadable counter fails the whole reading, though the received count of this interface
    // is untouched.
    tree.write("sys/class/net/tun0/statistics/tx_bytes", "garbage\n");
    EXPECT_FALSE(reader.read("tun0"));
    tree.remove("sys/class/net/wlp0s20f3/statistics/tx_bytes");
    EXPECT_FALSE(reader.read("wlp0s20f3")) << "half a reading is no reading";
    // Zero is a real reading: an idle interface gives a filled result, which differs from the
    // empty one for a failure.
    EXPECT_EQ(InterfaceCountersReader(tree.root()).read("docker0")->receivedBytes, 0u);
}

// A hand-made getifaddrs list.
class AddressList {
public:
    // Appends one address entry; a name may be repeated, as an interface has one entry per
    // address. The text address is parsed for AF_INET alone, and other families carry just their
    // family number over zeroed storage.
    void add(const char* name, int family, const char* address = nullptr) {
        auto& entry = m_entries.emplace_back();
        entry.name = name;
        entry.storage = {};
        entry.storage.ss_family = static_cast<sa_family_t>(family);
        if (family == AF_INET && address) {
            inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in*>(&entry.storage)->sin_addr);
        }
    }
    // Links the entries into the chain getifaddrs would return, in the order they were added. The
    // nodes point into this object's own vectors, so the result holds until the next add() or
    // list() or the end of the object, and must not be passed to freeifaddrs.
    const ifaddrs* list() {
        // Sized in full before the loop, because each node stores the address of the next and a
        // vector growing midway would leave those pointers dangling.
        m_nodes.assign(m_entries.size(), ifaddrs{});
        for (size_t i = 0; i < m_entries.size(); ++i) {
            m_nodes[i].ifa_name = m_entries[i].name.data();
            m_nodes[i].ifa_addr = reinterpret_cast<sockaddr*>(&m_entries[i].storage);
            m_nodes[i].ifa_next = i + 1 < m_nodes.size() ? &m_nodes[i + 1] : nullptr;
        }
        // No entries gives a null list, which is also how getifaddrs marks the end of a chain.
        return m_nodes.empty() ? nullptr : m_nodes.data();
    }

private:
    struct Entry {
        std::string name;
        // Big enough and aligned for an address of any family, so one entry type serves them all.
        sockaddr_storage storage;
    };
    // Owns the names and addresses that m_nodes points to. Adding an entry may move them, which is
    // why list() rebuilds the nodes each time.
    std::vector<Entry> m_entries;
    std::vector<ifaddrs> m_nodes;
};

TEST(InterfaceAddressReader, TakesTheFirstNonLoopbackIPv4OfTheInterface) {
    AddressList addresses;
    addresses.add("eth0", AF_PACKET);
    addresses.add("wlan0", AF_INET, "10.0.0.9");
    addresses.add("eth0", AF_INET6);
    addresses.add("eth0", AF_INET, "127.0.0.5");
    addresses.add("eth0", AF_INET, "192.168.1.23");
    addresses.add("eth0", AF_INET, "192.168.1.24");
    EXPECT_EQ(InterfaceAddressReader::firstIPv4(addresses.list(), "eth0"), "192.168.1.23");
    EXPECT_EQ(InterfaceAddressReader::firstIPv4(addresses.list(), "wlan0"), "10.0.0.9");
    EXPECT_EQ(InterfaceAddressReader::firstIPv4(addresses.list(), "eth1"), std::nullopt);

    AddressList loopbackOnly;
    loopbackOnly.add("lo", AF_INET, "127.0.0.1");
    EXPECT_EQ(InterfaceAddressReader::firstIPv4(loopbackOnly.list(), "lo"), std::nullopt);
    // A null list is an ordinary empty one, not a failure.
    EXPECT_EQ(InterfaceAddressReader::firstIPv4(nullptr, "eth0"), std::nullopt);
}

TEST(WirelessNetworkReader, TellsWirelessInterfacesBySysfs) {
    WirelessNetworkReader laptop(test::linuxFixturesDir() + "/intel-laptop");
    EXPECT_TRUE(laptop.isWireless("wlp0s20f3"));
    EXPECT_FALSE(laptop.isWireless("docker0"));
    // A name with slashes in it is refused, even though it ends in an interface that is wireless.
    EXPECT_FALSE(laptop.isWireless("../intel-laptop/sys/class/net/wlp0s20f3"));
    EXPECT_FALSE(WirelessNetworkReader(test::linuxFixturesDir() + "/amd-desktop").isWireless("enp5s0"));
}

TEST(WirelessNetworkReader, DecodesAnyNetworkNameAsText) {
    const QString replacement(QChar::ReplacementCharacter);
    struct Case {
        QByteArray ssid;
        std::optional<QString> expected;
    };
    // Blanks are trimmed at both ends while a newline inside stays. Each invalid byte becomes one
    // replacement character, so ff fe gives two. The zero byte is kept, hence the explicit length
    // of 8. Forty letters are cut to 32, the most an SSID can hold. A name that is empty, or blank
    // after trimming, counts as no name.
    const Case cases[] = {
        {"HomeNet", "HomeNet"},
        {"Caf\xc3\xa9 Gast: 2.4 GHz", QString::fromUtf8("Café Gast: 2.4 GHz")},
        {"  \tspaced\t ", "spaced"},
        {"line\nbreak", "line\nbreak"},
        {"bad\xff\xfe", "bad" + replacement + replacement},
        {QByteArray("nul\0byte", 8), QString::fromUtf8("nul\0byte", 8)},
        {"$(rm -rf ~); `id`", "$(rm -rf ~); `id`"},
        {QByteArray(40, 'x'), QString(32, 'x')},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        // Failures print the name in hex, since a raw one may hold zero or invalid bytes.
        EXPECT_EQ(WirelessNetworkReader::displayName(c.ssid), c.expected) << c.ssid.toHex().constData();
    }
}

TEST(WirelessNetworkReader, AsksNetworkManagerForTheJoinedNetwork) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::System);
    ASSERT_TRUE(bus.isRunning());
    test::FakeNetworkManager networkManager(bus.address());
    ASSERT_TRUE(networkManager.isRegistered());
    // The colon is part of the name and must come back with it, not be taken for a separator.
    networkManager.setJoined("wlp0s20f3", "Caf\xc3\xa9:Guest");
    networkManager.setNotJoined("wlan1");

    WirelessNetworkReader reader;
    EXPECT_EQ(reader.joinedNetworkName("wlp0s20f3"), QString::fromUtf8("Café:Guest"));
    EXPECT_EQ(reader.joinedNetworkName("wlan1"), std::nullopt) << "not joined";
    // The fake was never told of wlan9, whereas it knows wlan1 as an interface without a network.
    // Both give no name.
    EXPECT_EQ(reader.joinedNetworkName("wlan9"), std::nullopt) << "unknown to NetworkManager";
}

TEST(WirelessNetworkReader, WithoutNetworkManagerThereIsNoName) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::System);
    ASSERT_TRUE(bus.isRunning());
    // The bus itself is running but no fake was put on it, so the empty answer comes from the
    // absent service and not from a failed connection.
    EXPECT_EQ(WirelessNetworkReader().joinedNetworkName("wlan0"), std::nullopt);
}

}  // namespace
}  // namespace vantle::platform
