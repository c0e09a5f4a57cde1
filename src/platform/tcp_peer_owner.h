#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>
#include <string_view>

namespace vantle::platform {

// Who owns the server end of a TCP connection to this machine, as the kernel's
// socket tables list it (proc/net/tcp and tcp6 under `root`): the user of the
// accepted socket or of the connection waiting to be accepted, else that of
// every listener that could have taken it (on the server's address or on any
// address). A listener on any IPv6 address also takes IPv4, which its table
// lists as IPv4-mapped. Never cached: a listener may change hands.
class TcpPeerOwner {
public:
    struct Connection {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress peerAddress;
        quint16 peerPort = 0;
    };

    explicit TcpPeerOwner(const QString& root = QStringLiteral("/"));

    // The server end's owner; none when no entry tells (the tables cannot be
    // read, the connection and its listener are gone) or listeners of two
    // users could have taken it.
    std::optional<uint> ownerOf(const Connection& connection) const;

    // The same over the text of both tables.
    static std::optional<uint> ownerIn(std::string_view ipv4Table, std::string_view ipv6Table,
                                       const Connection& connection);
    // An address and port as the tables write them ("0100007F:2CAA" on a
    // little-endian machine): each 32-bit word of the address in the
    // machine's order, in hexadecimal.
    static QByteArray tableEndpoint(const QHostAddress& address, quint16 port);

private:
    QString m_root;
};

}  // namespace vantle::platform
