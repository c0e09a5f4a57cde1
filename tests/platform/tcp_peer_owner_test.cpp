/*
 * Checks how the user at the server's end of a TCP connection is found from the kernel's tables of
 * IPv4 and IPv6 sockets. Most cases hand in tables built by row() and ask about one fixed
 * connection. The last two tests go through files instead: first a fixture root, then this
 * machine's own tables with a live connection.
 */
#include "platform/tcp_peer_owner.h"

#include "support/event_loop.h"
#include "support/fixture_tree.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vantle::platform {
namespace {

const QByteArray kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A row of a table; the fields after the user as the kernel writes them.
QByteArray row(const char* local, const char* remote, const char* state, int uid) {
    // Split at spaces, the user is the eighth field, though the heading has more names before uid:
    // the kernel joins some pairs of columns with a colon.
    return QByteArray("   0: ") + local + ' ' + remote + ' ' + state + " 00000000:00000000 00:00000000 00000000  " +
           QByteArray::number(uid) + "        0 4242 1 0000000000000000 100 0 0 10 0\n";
}

// Us at 127.0.0.1:54321 (D431), talking to a server at 127.0.0.1:11434 (2CAA);
// the rows as a little-endian machine writes them.
const TcpPeerOwner::Connection kToOllama{QHostAddress::LocalHost, 54321, QHostAddress::LocalHost, 11434};
constexpr int kUs = 1000;
constexpr int kOther = 1001;
// The address has its bytes reversed, the port does not: 7F000001 becomes 0100007F, while 2CAA
// reads straight as 11434.
const char* const kServer = "0100007F:2CAA";
const char* const kClient = "0100007F:D431";
const char* const kMappedServer = "0000000000000000FFFF00000100007F:2CAA";
const char* const kMappedClient = "0000000000000000FFFF00000100007F:D431";
const char* const kNowhere = "00000000:0000";

// State 01 is an established connection, 03 one still in its handshake and 0A a listener. A row
// from server to client decides, as in the first case, where the listener is kUs yet the answer is
// kOther. Without one, listeners that fit the address and port count, and two users among them
// leave no answer.
TEST(TcpPeerOwner, TheServerEndsOwnerIsTheAcceptedConnectionsOrElseTheListenersThatCouldTakeIt) {
    // The same connection seen from the client, with the ends swapped. Taking this row for the
    // server's would answer 1000 instead of 1001.
    const QByteArray ourEnd = row(kClient, kServer, "01", kUs);
    const struct {
        const char* name;
        QByteArray ipv4;
        QByteArray ipv6;
        // Optional because 0 is a real answer, root, and must stay distinct from no owner found.
        std::optional<uint> owner;
    } cases[] = {
        {"accepted", row(kServer, kNowhere, "0A", kUs) + ourEnd + row(kServer, kClient, "01", kOther), {}, kOther},
        {"waiting to be accepted", ourEnd + row(kServer, kClient, "03", kOther), {}, kOther},
        {"only the listener on the address", ourEnd + row(kServer, kNowhere, "0A", kOther), {}, kOther},
        {"a listener on any IPv4 address", ourEnd + row("00000000:2CAA", kNowhere, "0A", kOther), {}, kOther},
        {"a listener on any IPv6 address", ourEnd,
         row("00000000000000000000000000000000:2CAA", "00000000000000000000000000000000:0000", "0A", kOther), kOther},
        {"accepted by a listener on IPv6 as IPv4-mapped", ourEnd, row(kMappedServer, kMappedClient, "01", kOther),
         kOther},
        {"root's listener", ourEnd + row(kServer, kNowhere, "0A", 0), {}, 0},
        {"listeners of two users",
         row(kServer, kNowhere, "0A", kUs) + row("00000000:2CAA", kNowhere, "0A", kOther),
         {},
         std::nullopt},
        {"a listener on another port or address",
         row("0100007F:2CAB", kNowhere, "0A", kOther) + row("0200007F:2CAA", kNowhere, "0A", kOther),
         {},
         std::nullopt},
        {"a connection elsewhere from the server's port",
         row(kServer, "0100007F:D432", "01", kOther),
         {},
         std::nullopt},
        {"rows cut short",
         "   0: 0100007F:2CAA 0100007F:D431 01 00000000:00000000\n   1: 0100007F:2CAA",
         {},
         std::nullopt},
        {"no tables", {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray ipv4 = kHeading + c.ipv4;
        const QByteArray ipv6 = kHeading + c.ipv6;
        // Only a pointer and a length are passed, so both tables are kept in locals that outlive
        // the call.
        EXPECT_EQ(TcpPeerOwner::ownerIn({ipv4.constData(), size_t(ipv4.size())},
                                        {ipv6.constData(), size_t(ipv6.size())}, kToOllama),
                  c.owner);
    }
}

TEST(TcpPeerOwner, ReadsTheTablesUnderItsRoot) {
    test::FixtureTree tree;
    tree.write("proc/net/tcp", kHeading + row(kServer, kClient, "01", kOther));
    tree.write("proc/net/tcp6", kHeading);
    EXPECT_EQ(TcpPeerOwner(tree.root()).ownerOf(kToOllama), uint(kOther));
}

// On this machine's own tables: a server of this process is this user's.
TEST(TcpPeerOwner, FindsTheOwnerOfARealConnection) {
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        SCOPED_TRACE(address.toString().toStdString());
        QTcpServer server;
        // With no port given, the system picks a free one, so runs don't collide.
        ASSERT_TRUE(server.listen(address));
        QTcpSocket client;
        client.connectToHost(address, server.serverPort());
        ASSERT_TRUE(test::spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
        // Both ends belong to the same user here, so this shows that the kernel's real rows are
        // understood; telling the ends apart is left to the cases above.
        EXPECT_EQ(TcpPeerOwner().ownerOf(
                      {client.localAddress(), client.localPort(), client.peerAddress(), client.peerPort()}),
                  ::getuid());
    }
}

}  // namespace
}  // namespace vantle::platform
