#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace vantle::test {

// A D-Bus daemon that goes quiet: it takes connections on a Unix socket and
// then never completes the handshake, or authenticates and never answers
// Hello. Answers on a thread of its own until destroyed.
class SilentBus {
public:
    enum class Silence { beforeAuthentication, afterAuthentication };
    explicit SilentBus(Silence silence);
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    // "unix:path=…", for DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    int connectionsTaken() const { return m_taken.load(); }

private:
    void serve();

    const Silence m_silence;
    QTemporaryDir m_dir;
    QString m_address;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

}  // namespace vantle::test
