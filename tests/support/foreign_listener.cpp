/*
 * Runs a loopback server on one thread whose sockets belong to another user. The constructor waits
 * for serve() to report its port or its failure, after which the two threads share only atomics.
 * The destructor raises m_stop and joins, and serve() closes every socket itself.
 */
#include "support/foreign_listener.h"

#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantle::test {

ForeignListener::ForeignListener(uid_t uid) : m_thread([this, uid] { serve(uid); }) {
    while (!m_ready) std::this_thread::yield();
}

ForeignListener::~ForeignListener() {
    m_stop = true;
    m_thread.join();
}

QUrl ForeignListener::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port.load())); }

void ForeignListener::serve(uid_t uid) {
    // The file-system user is the thread's own, and a socket's owner is the
    // file-system user of whoever made it (or accepted it).
    ::setfsuid(uid);
    // setfsuid() reports no error, only the previous user, so the second call shows whether the
    // first took effect.
    const int listener = ::setfsuid(uid) == int(uid) ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0 for the kernel to choose, and getsockname() reads the choice back.
    if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 16) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
    // Set on failure too, or the constructor would spin forever; a port of 0 then means not
    // listening.
    m_ready = true;
    if (m_port == 0) {
        if (listener >= 0) ::close(listener);
        return;
    }
    std::vector<pollfd> sockets{{listener, POLLIN, 0}};
    while (!m_stop) {
        // The 20 ms timeout bounds how long the destructor waits for m_stop to be noticed.
        if (::poll(sockets.data(), sockets.size(), 20) <= 0) continue;
        // Going backwards keeps the indexes still to be visited valid when a connection is erased;
        // the listener, at index 0, comes last.
        for (size_t i = sockets.size(); i-- > 0;) {
            if (!(sockets[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (i == 0) {
                const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    ++m_connections;
                    sockets.push_back({connection, POLLIN, 0});
                }
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(sockets[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                m_received += got;
            } else {
                ::close(sockets[i].fd);
                sockets.erase(sockets.begin() + long(i));
            }
        }
    }
    for (const pollfd& socket : sockets) ::close(socket.fd);
}

}  // namespace vantle::test
