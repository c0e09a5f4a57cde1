/*
 * Speaks just enough of the D-Bus protocol to tell whether a daemon behind a Unix socket responds.
 * probe resolves the address, connects without blocking, authenticates, then sends BEGIN and Hello
 * together and waits for the start of a reply. One deadline is handed to each of these waits, so
 * slow stages share a single time budget. The Connection owns the socket and closes it on every
 * return.
 */
#include "platform/bus_probe.h"

#include "platform/descriptor.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantle::platform {

namespace {

const QString kSystemSocket = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");

// A variable set to an empty string counts as unset, so the system bus falls back to its usual
// socket.
std::optional<QString> fromEnvironment(const char* variable) {
    const QString address = qEnvironmentVariable(variable);
    if (address.isEmpty()) return std::nullopt;
    return address;
}

// The first Unix socket address of a list ("unix:path=…,guid=…;tcp:…").
std::optional<sockaddr_un> socketOf(const QString& addresses, socklen_t& length) {
    for (const QString& address : addresses.split(u';', Qt::SkipEmptyParts)) {
        if (!address.startsWith(QLatin1String("unix:"))) continue;
        for (const QString& pair : address.mid(5).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0) continue;
            const QString key = pair.left(equals);
            // Other keys are passed over: in "unix:guid=ab,path=/run/bus" the second pair is used.
            // A Unix address with neither key leads on to the next address in the list.
            if (key != QLatin1String("path") && key != QLatin1String("abstract")) continue;
            // Addresses carry unusual bytes percent-encoded, so "%20" becomes a space before the
            // length is checked.
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1).toLatin1());
            const bool abstract = key == QLatin1String("abstract");
            sockaddr_un place{};
            place.sun_family = AF_UNIX;
            // An abstract name begins with a zero byte. The zeroed `place` already has it at
            // sun_path[0], so the name goes in one byte further on.
            const qsizetype offset = abstract ? 1 : 0;
            // Room must remain for a path's closing zero: with Linux's 108-byte sun_path, a path
            // of 107 bytes fits and one of 108 is refused.
            if (value.isEmpty() || value.size() + offset >= qsizetype(sizeof(place.sun_path))) return std::nullopt;
            std::memcpy(place.sun_path + offset, value.constData(), size_t(value.size()));
            // The kernel takes an abstract name by its length, so a counted closing zero would
            // become part of the name. Path "/run/bus" adds 9 to the offset of sun_path, abstract
            // "bus" adds 4.
            length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + value.size()) + (abstract ? 0 : 1));
            return place;
        }
    }
    return std::nullopt;
}

// One socket, every step bounded by the one deadline.
class Connection {
public:
    explicit Connection(int fd) : m_fd(fd) {}

    bool waitFor(short events, const QDeadlineTimer& deadline) const {
        for (;;) {
            // Worked out anew on each pass, so a wait broken by a signal does not start its time
            // over.
            const qint64 left = deadline.remainingTime();
            if (left <= 0) return false;
            pollfd watched{m_fd.get(), events, 0};
            const int ready = ::poll(&watched, 1, int(left));
            if (ready < 0 && errno == EINTR) continue;
            // POLLERR or POLLHUP alone is a failure, since neither is the event asked for.
            return ready > 0 && (watched.revents & events) != 0;
        }
    }

    bool sendAll(const QByteArray& bytes, const QDeadlineTimer& deadline) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // A send may take only part of the bytes, so `done` marks where the next one goes on.
            // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would
            // end the process.
            const ssize_t sent = ::send(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done),
                                        MSG_NOSIGNAL);
            if (sent > 0) {
                done += sent;
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else if (sent < 0 && errno == EAGAIN) {
                if (!waitFor(POLLOUT, deadline)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads until `enough` says the bytes so far suffice, or the deadline.
    template <typename Enough>
    std::optional<QByteArray> receive(const QDeadlineTimer& deadline, Enough enough) const {
        QByteArray bytes;
        char piece[256];
        while (!enough(bytes)) {
            // A daemon that talks without end is no more an answer than one that never does.
            if (bytes.size() > 4096 || !waitFor(POLLIN, deadline)) return std::nullopt;
            const ssize_t got = ::recv(m_fd.get(), piece, sizeof piece, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // Zero bytes means the daemon closed the connection before it had said enough.
            if (got <= 0) return std::nullopt;
            bytes.append(piece, got);
        }
        return bytes;
    }

    int fd() const { return m_fd.get(); }

private:
    Descriptor m_fd;
};

// Pads with zeros to the next multiple of `boundary`, counted from the start of `bytes`: 13 bytes
// become 16 for a boundary of 8, and 16 stay 16.
void align(QByteArray& bytes, int boundary) {
    while (bytes.size() % boundary != 0) bytes.append('\0');
}

void appendUint32(QByteArray& bytes, quint32 value) {
    // Lowest byte first, to match the "l" that opens the message: 300 is written as 2c 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.append(char((value >> shift) & 0xff));
}

// One header field: its code and a string-like value of type `type` ('s' or 'o').
void appendField(QByteArray& fields, char code, char type, const QByteArray& value) {
    // Each field starts on an 8-byte boundary of the message. Aligning within `fields` is enough
    // because the array begins at byte 16 of the message.
    align(fields, 8);
    fields.append(code);
    // The value's signature: its length, its one type letter and a closing zero. With the code
    // that makes four bytes, so the length that follows is aligned without padding.
    fields.append('\1');
    fields.append(type);
    fields.append('\0');
    // The length leaves out the closing zero appended after the value.
    appendUint32(fields, quint32(value.size()));
    fields.append(value);
    fields.append('\0');
}

}  // namespace

QString BusProbe::systemAddress() { return fromEnvironment("DBUS_SYSTEM_BUS_ADDRESS").value_or(kSystemSocket); }

std::optional<QString> BusProbe::sessionAddress() { return fromEnvironment("DBUS_SESSION_BUS_ADDRESS"); }

QByteArray BusProbe::helloMessage() {
    QByteArray fields;
    appendField(fields, 1, 'o', "/org/freedesktop/DBus");
    appendField(fields, 2, 's', "org.freedesktop.DBus");
    appendField(fields, 3, 's', "Hello");
    appendField(fields, 6, 's', "org.freedesktop.DBus");
    // Little-endian, a method call, no flags, version 1, no body, serial 1.
    QByteArray message("l\1\0\1", 4);
    appendUint32(message, 0);
    appendUint32(message, 1);
    // The array length excludes the padding after the last field, so it is taken before the header
    // is filled up to a multiple of 8.
    appendUint32(message, quint32(fields.size()));
    message.append(fields);
    align(message, 8);
    return message;
}

BusProbe::Verdict BusProbe::probe(const QString& address, std::chrono::milliseconds limit) {
    socklen_t length = 0;
    const std::optional<sockaddr_un> place = socketOf(address, length);
    if (!place) return Verdict::unprobed;
    const QDeadlineTimer deadline(limit);
    const Connection socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return Verdict::silent;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&*place), length) != 0 &&
        (errno != EINPROGRESS || !socket.waitFor(POLLOUT, deadline))) {
        return Verdict::silent;
    }
    // EXTERNAL names the user by the uid's decimal digits, each written as hex: 1000 becomes
    // 31303030.
    const QByteArray uid = QByteArray::number(::getuid()).toHex();
    // The stream must open with a zero byte. The explicit length 15 keeps it, where a plain C
    // string would end at once.
    if (!socket.sendAll(QByteArray("\0AUTH EXTERNAL ", 15) + uid + "\r\n", deadline)) return Verdict::silent;
    const auto line = socket.receive(deadline, [](const QByteArray& bytes) { return bytes.contains("\r\n"); });
    if (!line || !line->startsWith("OK ")) return Verdict::silent;
    // BEGIN gets no answer of its own, so Hello can follow in the same send.
    if (!socket.sendAll("BEGIN\r\n" + helloMessage(), deadline)) return Verdict::silent;
    // A reply's fixed header is 16 bytes; any answer to Hello will do.
    const auto reply = socket.receive(deadline, [](const QByteArray& bytes) { return bytes.size() >= 16; });
    return reply ? Verdict::answers : Verdict::silent;
}

}  // namespace vantle::platform
