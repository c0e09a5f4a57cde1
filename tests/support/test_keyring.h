#pragma once

#include "support/private_bus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantle::test {

// A real gnome-keyring-daemon serving the Secret Service on a private session
// bus of its own (nothing else on that bus starts on demand), its login
// keyring in the data folder ($XDG_DATA_HOME/keyrings, as on a desktop; a
// second run shares it), unlocked with a password unless asked otherwise.
// Stopping and starting
// again keeps the keyring, as a logout and login would. Install it before the
// code under test first touches the session bus.
class TestKeyring {
public:
    // Where an unlock or set-up prompt goes: nowhere (it fails at once), or
    // onto the X server, where nobody answers it, as on a desktop left alone.
    enum class Prompts { fail, unanswered };
    explicit TestKeyring(Prompts prompts = Prompts::fail);
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // Starts the daemon and waits until its login collection is open.
    bool start();
    // Starts the daemon without the password, as a login that did not unlock
    // it: the login keyring of an earlier start stays locked.
    bool startLocked();
    void stop();
    // Locks the login collection, as a screen lock or the user would.
    bool lock();
    // Stops the daemon where it stands (SIGSTOP), as a keyring busy elsewhere
    // or swapped out: every call waits until `resume`.
    bool pause();
    void resume();
    bool isRunning() const { return m_daemon.state() == QProcess::Running; }
    // Whether a prompter is on the bus, asking the user.
    bool prompterIsUp();
    // Where the daemon keeps its keyring files.
    QString keyringFolder() const;

private:
    bool launch(bool unlock);
    static void letQueuedCallsEnd();

    const Prompts m_prompts;
    QTemporaryDir m_dir;
    PrivateBus m_bus;
    QProcess m_daemon;
};

}  // namespace vantle::test
