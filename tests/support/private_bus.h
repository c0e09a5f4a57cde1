#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vantle::test {

// A private D-Bus daemon for one test, so fakes registered here never meet
// another test's. Install it before the code under test first touches that
// bus: Qt reads the bus address from the environment once and keeps the
// connection for the process. So a test's bus starts only where the test has
// its process alone; elsewhere it stays down, and the test (its SetUp) starts
// with VANTLE_RUN_IN_OWN_PROCESS() (support/own_process.h).
class PrivateBus {
public:
    enum class Kind { Session, System };
    // Standard: services with a .service file on this machine start on demand.
    // None: only what the test starts itself is ever on the bus.
    enum class Activation { Standard, None };
    // Test: one test's bus. Process: shared by every test of the process.
    enum class Scope { Test, Process };

    explicit PrivateBus(Kind kind, Activation activation = Activation::Standard, Scope scope = Scope::Test);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// One private session bus for the whole test process, started on first use:
// for test programs whose tests share the session bus connection Qt keeps.
PrivateBus& processSessionBus();
// The same for the system bus: for tests that wake the shared monitors, whose
// queues may still be calling it while the application object goes away.
PrivateBus& processSystemBus();

}  // namespace vantle::test
