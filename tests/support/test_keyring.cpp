#include "support/test_keyring.h"

#include "platform/keychain.h"
#include "platform/paths.h"
#include "support/library_bus_connection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace vantle::test {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// A connection of our own, so the code under test keeps its session bus as it is.
QDBusConnection probeConnection(const QString& address) {
    return QDBusConnection::connectToBus(address, QStringLiteral("vantle-test-keyring"));
}

QString defaultCollection(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "ReadAlias");
    call.setArguments({QStringLiteral("default")});
    // Asking must not start a keyring of the bus's own before ours is up.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QString path = reply.arguments().at(0).value<QDBusObjectPath>().path();
    return path == "/" ? QString() : path;
}

bool isLocked(QDBusConnection& bus, const QString& collection) {
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, collection, "org.freedesktop.DBus.Properties", "Get");
    call.setArguments({QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
           reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

}  // namespace

// Unanswered prompts need the system's prompter, started on demand.
TestKeyring::TestKeyring(Prompts prompts)
    : m_prompts(prompts),
      m_bus(PrivateBus::Kind::Session,
            prompts == Prompts::fail ? PrivateBus::Activation::None : PrivateBus::Activation::Standard) {
    QDir().mkpath(m_dir.path() + "/run");
    QFile::setPermissions(m_dir.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TestKeyring::~TestKeyring() {
    stop();
    keepProcessWhenSessionBusCloses();
}

// What the code under test still asks of this keyring (a session or key
// stored after the test's last look) is answered before the daemon goes: a
// call under way when it goes would reconnect, and lose the process with the bus.
void TestKeyring::letQueuedCallsEnd() {
    platform::Keychain::blocking([] { return true; });
}

QString TestKeyring::keyringFolder() const { return platform::Paths::dataHome() + "/keyrings"; }

bool TestKeyring::start() { return launch(true); }

bool TestKeyring::startLocked() { return launch(false); }

bool TestKeyring::launch(bool unlock) {
    if (!m_bus.isRunning()) return false;
    if (isRunning()) return true;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
    environment.insert("XDG_DATA_HOME", platform::Paths::dataHome());
    environment.insert("XDG_RUNTIME_DIR", m_dir.path() + "/run");
    environment.insert("HOME", m_dir.path());
    if (m_prompts == Prompts::fail) {
        // No prompt may ever appear: an unlock the daemon cannot do itself fails.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
    }
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProgram("/usr/bin/gnome-keyring-daemon");
    m_daemon.setArguments(unlock ? QStringList{"--foreground", "--unlock", "--components=secrets"}
                                 : QStringList{"--foreground", "--components=secrets"});
    // The daemon signals its whole process group when it ends: a group of its
    // own, but not a session of its own, whose new scheduling group a loaded
    // machine may leave waiting for seconds.
    m_daemon.setChildProcessModifier([] { setpgid(0, 0); });
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.start();
    if (!m_daemon.waitForStarted(3000)) return false;
    if (unlock) {
        // The login keyring's password, read up to the line feed.
        m_daemon.write("vantle-test-password\n");
        m_daemon.waitForBytesWritten(3000);
    }
    m_daemon.closeWriteChannel();

    QDBusConnection bus = probeConnection(m_bus.address());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QString collection = defaultCollection(bus);
        if (!collection.isEmpty() && isLocked(bus, collection) != unlock) return true;
        QThread::msleep(20);
    }
    return false;
}

void TestKeyring::stop() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    resume();
    letQueuedCallsEnd();
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) m_daemon.kill();
    m_daemon.waitForFinished(1000);
    // Gone from the bus before anyone asks again.
    QDBusConnection bus = probeConnection(m_bus.address());
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() && bus.interface()->isServiceRegistered(kSecrets).value()) QThread::msleep(10);
}

bool TestKeyring::prompterIsUp() {
    QDBusConnection bus = probeConnection(m_bus.address());
    QDBusConnectionInterface* names = bus.interface();
    return names != nullptr && (names->isServiceRegistered("org.gnome.keyring.SystemPrompter").value() ||
                                names->isServiceRegistered("org.gnome.keyring.PrivatePrompter").value());
}

bool TestKeyring::pause() { return m_daemon.processId() > 0 && ::kill(pid_t(m_daemon.processId()), SIGSTOP) == 0; }

void TestKeyring::resume() {
    if (m_daemon.processId() > 0) ::kill(pid_t(m_daemon.processId()), SIGCONT);
}

bool TestKeyring::lock() {
    QDBusConnection bus = probeConnection(m_bus.address());
    const QString collection = defaultCollection(bus);
    if (collection.isEmpty()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    call.setArguments({QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})});
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage && isLocked(bus, collection);
}

}  // namespace vantle::test
