/*
 * Finds the user behind the server end of a TCP connection by searching the kernel's socket tables
 * as text. The wanted addresses are first written in the tables' own hexadecimal form, so rows are
 * matched by comparing strings. A row for the connection itself ends the search at once, while
 * listening rows are only remembered and decide after the last table. Rows are views into the
 * table text, which must outlive the search.
 */
#include "platform/tcp_peer_owner.h"

#include "platform/proc_file.h"

#include <cstring>
#include <vector>

namespace vantle::platform {

namespace {

constexpr std::string_view kListening = "0A";

// One row: local and remote endpoint, state and user.
struct Row {
    std::string_view local;
    std::string_view remote;
    std::string_view state;
    unsigned long long uid = 0;
};

// Fields are taken from left to right, so the order of these statements is the order of the
// columns. A row that is too short or has no numeric user gives none, and ownerIn() passes over
// it.
std::optional<Row> parseRow(std::string_view line) {
    Row row;
    if (text::nextField(line).empty()) return std::nullopt;  // "sl"
    row.local = text::nextField(line);
    row.remote = text::nextField(line);
    row.state = text::nextField(line);
    // tx_queue:rx_queue, tr:tm->when, retrnsmt
    for (int skipped = 0; skipped < 3; ++skipped) {
        if (text::nextField(line).empty()) return std::nullopt;
    }
    if (row.local.empty() || row.remote.empty() || row.state.empty() || !text::parseUnsigned(line, row.uid)) {
        return std::nullopt;
    }
    return row;
}

// Only the field is raised to upper case; expected must already be, as tableEndpoint() delivers
// it.
bool sameText(std::string_view field, const QByteArray& expected) {
    return field.size() == size_t(expected.size()) &&
           std::equal(field.begin(), field.end(), expected.constData(),
                      [](char a, char b) { return (a >= 'a' && a <= 'f' ? char(a - 32) : a) == b; });
}

QHostAddress mapped(const QHostAddress& address) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol) return address;
    const quint32 ipv4 = address.toIPv4Address();
    Q_IPV6ADDR bytes{};
    bytes[10] = bytes[11] = 0xff;
    for (int i = 0; i < 4; ++i) bytes[12 + i] = quint8(ipv4 >> (24 - 8 * i));
    return QHostAddress(bytes);
}

struct Lookup {
    // The server end and what lists the connection from our side, in each table's form.
    QByteArray serverEnd;
    QByteArray clientEnd;
    QByteArray anyAddress;
};

}  // namespace

TcpPeerOwner::TcpPeerOwner(const QString& root) : m_root(root.endsWith('/') ? root : root + '/') {}

std::optional<uint> TcpPeerOwner::ownerOf(const Connection& connection) const {
    ProcFile ipv4(m_root + QStringLiteral("proc/net/tcp"));
    ProcFile ipv6(m_root + QStringLiteral("proc/net/tcp6"));
    return ownerIn(ipv4.read(), ipv6.read(), connection);
}

QByteArray TcpPeerOwner::tableEndpoint(const QHostAddress& address, quint16 port) {
    QByteArray words;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ipv4 = address.toIPv4Address();
        const quint8 bytes[4] = {quint8(ipv4 >> 24), quint8(ipv4 >> 16), quint8(ipv4 >> 8), quint8(ipv4)};
        quint32 word = 0;
        // Copying the bytes in network order gives the machine's own reading of them: 7F 00 00 01
        // becomes 0100007F on a little-endian machine. The padding restores the leading zero that
        // number() drops.
        std::memcpy(&word, bytes, 4);
        words = QByteArray::number(word, 16).rightJustified(8, '0');
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 0; i < 16; i += 4) {
            quint32 word = 0;
            std::memcpy(&word, bytes.c + i, 4);
            words += QByteArray::number(word, 16).rightJustified(8, '0');
        }
    }
    return (words + ':' + QByteArray::number(port, 16).rightJustified(4, '0')).toUpper();
}

std::optional<uint> TcpPeerOwner::ownerIn(std::string_view ipv4Table, std::string_view ipv6Table,
                                          const Connection& connection) {
    const bool overIPv4 = connection.peerAddress.protocol() == QAbstractSocket::IPv4Protocol;
    std::vector<std::pair<std::string_view, Lookup>> tables;
    const auto lookup = [&](const QHostAddress& peer, const QHostAddress& local, const QHostAddress& any) {
        return Lookup{tableEndpoint(peer, connection.peerPort), tableEndpoint(local, connection.localPort),
                      tableEndpoint(any, connection.peerPort)};
    };
    if (overIPv4) {
        tables.emplace_back(ipv4Table, lookup(connection.peerAddress, connection.localAddress, QHostAddress::AnyIPv4));
    }
    // IPv4 connections are looked up here too, since a server that takes them on an IPv6 socket is
    // listed only in this table.
    tables.emplace_back(
        ipv6Table, overIPv4
                       ? lookup(mapped(connection.peerAddress), mapped(connection.localAddress), QHostAddress::AnyIPv6)
                       : lookup(connection.peerAddress, connection.localAddress, QHostAddress::AnyIPv6));
    std::optional<uint> listener;
    bool listenersDiffer = false;
    for (auto [table, wanted] : tables) {
        text::nextLine(table);  // the heading
        while (!table.empty()) {
            const std::optional<Row> row = parseRow(text::nextLine(table));
            if (!row) continue;
            // On a connection within this machine our own socket has a row as well, but with the
            // two ends the other way round, so it does not match.
            if (sameText(row->local, wanted.serverEnd) && sameText(row->remote, wanted.clientEnd)) {
                return uint(row->uid);
            }
            const bool listens = row->state == kListening &&
                                 (sameText(row->local, wanted.serverEnd) || sameText(row->local, wanted.anyAddress));
            if (!listens) continue;
            // The flag is not cleared again: users 1000, 0, 1000 still count as differing. Several
            // listeners of one user do not.
            if (listener && *listener != row->uid) listenersDiffer = true;
            listener = uint(row->uid);
        }
    }
    if (listenersDiffer) return std::nullopt;
    return listener;
}

}  // namespace vantle::platform
