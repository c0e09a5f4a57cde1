#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace vantle::platform {

// Whether a D-Bus daemon at an address completes its handshake in time. Qt
// connects to a bus on one thread shared by every bus, holding a lock the
// main thread takes: a daemon that takes the connection and never finishes it
// would stall every bus and the main thread with it. So a bus is asked here
// first, on a socket of our own, to authenticate and answer Hello; Qt connects
// only to one that did.
class BusProbe {
public:
    BusProbe() = delete;

    // The address of a standard bus as libdbus finds it: the environment, else
    // the system bus's well-known socket; for the session bus none without it.
    static QString systemAddress();
    static std::optional<QString> sessionAddress();

    enum class Verdict { answers, silent, unprobed };
    // `unprobed`: an address this probe does not speak (not a Unix socket),
    // left to Qt as before. Waits at most `limit` in all.
    static Verdict probe(const QString& address, std::chrono::milliseconds limit);

    // The method call Hello, serial 1, as the daemon expects it first.
    static QByteArray helloMessage();
};

}  // namespace vantle::platform
