/*
 * A single thread takes one connection at a time, reads the request to the end of its body, then
 * streams the configured reply until it is complete, the byte limit is reached, the client goes or
 * the server is destroyed. The destructor signals through a pipe that both the accept loop and the
 * send loop poll, and joins the thread before closing the descriptors it uses. The two counters
 * are atomic, so a test can read them while a reply is going out.
 */
#include "support/endless_stream_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vantle::test {

EndlessStreamServer::EndlessStreamServer() : EndlessStreamServer(Stream{}) {}

EndlessStreamServer::EndlessStreamServer(Stream stream) : m_stream(std::move(stream)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the address lets the system choose a free one, and getsockname reads it back;
    // m_port stays 0 if any step fails.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listener, 8) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { serve(); });
}

EndlessStreamServer::~EndlessStreamServer() {
    // The byte is never read, so the pipe stays readable and ends sendAll first, then serve().
    if (m_wake[1] >= 0) (void)::write(m_wake[1], "x", 1);
    m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

QUrl EndlessStreamServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

void EndlessStreamServer::serve() {
    for (;;) {
        pollfd watched[] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
        if (watched[1].revents != 0) return;
        if (watched[0].revents == 0) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void EndlessStreamServer::answer(int connection) {
    // The request's head, and its body by its length (passed over).
    QByteArray request;
    char buffer[16 * 1024];
    qsizetype headEnd = -1;
    while (headEnd < 0) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) return;
        request.append(buffer, got);
        headEnd = request.indexOf("\r\n\r\n");
    }
    const QByteArray head = request.left(headEnd).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qint64 bodyLength = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    // Body bytes may have come in with the head: 150 bytes read and headEnd at 100 leave 150 - 100
    // - 4 = 46 of them.
    for (qint64 bodyRead = request.size() - headEnd - 4; bodyRead < bodyLength;) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) return;
        bodyRead += got;
    }

    // False makes answer() return, so a connection is counted as hung up at most once.
    auto sendAll = [connection, this](const QByteArray& bytes, bool counted) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            pollfd watched[] = {{connection, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 && errno != EINTR) return false;
            if (watched[1].revents != 0) return false;
            if ((watched[0].revents & (POLLERR | POLLHUP)) != 0) {
                ++m_hungUp;
                return false;
            }
            const ssize_t put = ::send(connection, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                if (errno == EPIPE || errno == ECONNRESET) ++m_hungUp;
                return false;
            }
            done += put;
            if (counted) m_sent += put;
        }
        return true;
    };
    if (!sendAll("HTTP/1.1 200 OK\r\nContent-Type: " + m_stream.contentType + "\r\nConnection: close\r\n\r\n", false))
        return;
    if (!sendAll(m_stream.opening, true)) return;
    // Events in batches, so the socket, not this loop, sets the pace.
    constexpr qint64 kBatch = 256;
    const QByteArray batch = m_stream.event.repeated(kBatch);
    qint64 left = m_stream.events;
    // m_sent runs over all connections, so they share the limit; it is looked at between batches
    // and can be passed by less than one batch.
    while (left != 0 && m_sent.load() < m_stream.limitBytes) {
        // 600 events go out as 256, 256 and 88; a negative count never reaches 0, so an endless
        // stream gets no ending.
        const qint64 count = left < 0 ? kBatch : std::min(left, kBatch);
        if (!sendAll(count == kBatch ? batch : m_stream.event.repeated(count), true)) return;
        if (left > 0) left -= count;
    }
    if (left == 0) sendAll(m_stream.ending, true);
}

}  // namespace vantle::test
