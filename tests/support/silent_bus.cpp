/*
 * Listens on a Unix socket in a temporary folder and serves its clients from one thread around
 * poll(). The constructor sets up the socket and a stop pipe before the thread starts; the
 * destructor writes to the pipe, joins the thread and only then closes the descriptors it was
 * polling. Client descriptors belong to the thread alone, and just the atomic count of connections
 * is shared.
 */
#include "support/silent_bus.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace vantle::test {

SilentBus::SilentBus(Silence silence) : m_silence(silence) {
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("bus")));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    std::memcpy(place.sun_path, path.constData(), size_t(path.size()));
    // On failure the address stays empty and no thread starts; the destructor then closes
    // whichever descriptors were opened, the others still being -1.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&place), sizeof place) != 0 ||
        ::listen(m_listener, 64) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
        return;
    }
    m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
    m_thread = std::thread([this] { serve(); });
}

SilentBus::~SilentBus() {
    if (m_thread.joinable()) {
        const char stop = 's';
        // poll() waits without a timeout, so this byte is what wakes the thread; without it join()
        // would never return.
        static_cast<void>(::write(m_stop[1], &stop, 1));
        m_thread.join();
    }
    for (int fd : {m_listener, m_stop[0], m_stop[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void SilentBus::serve() {
    std::vector<int> clients;
    for (;;) {
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (int client : clients) watched.push_back({client, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                clients.push_back(client);
                ++m_taken;
            }
        }
        // Clients start at index 2, after the stop pipe and the listener. One accepted just above
        // is not in this list yet and is first looked at in the next round.
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char bytes[512];
            const ssize_t got = ::read(watched[i].fd, bytes, sizeof bytes);
            if (got <= 0) {
                // Gone: no longer watched.
                ::close(watched[i].fd);
                std::erase(clients, watched[i].fd);
                continue;
            }
            // The client's AUTH line is taken; Hello and what follows only read.
            if (m_silence == Silence::afterAuthentication && QByteArray(bytes, int(got)).contains("AUTH")) {
                const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                static_cast<void>(::write(watched[i].fd, ok, sizeof ok - 1));
            }
        }
    }
    for (int client : clients) ::close(client);
}

}  // namespace vantle::test
