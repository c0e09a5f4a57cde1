#include "support/private_bus.h"

#include "support/own_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdlib>

namespace vantle::test {

namespace {

// A session bus that knows no service files, so nothing starts on demand.
QString writeConfigWithoutActivation(const QString& folder, const QString& socket) {
    const QString path = folder + "/bus.conf";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
               socket.toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    return path;
}

}  // namespace

PrivateBus::PrivateBus(Kind kind, Activation activation, Scope scope) {
    if (scope == Scope::Test && sharesItsProcess()) return;
    const QString socket = m_dir.path() + "/bus";
    const QString configuration = activation == Activation::None
                                      ? "--config-file=" + writeConfigWithoutActivation(m_dir.path(), socket)
                                      : "--session";
    // A session-type configuration serves both: the "system" bus of a test is
    // just another private bus whose address stands in for the real one.
    m_daemon.setProgram("/usr/bin/dbus-daemon");
    // The daemon prints its address once it listens: the socket file alone
    // shows up a moment before connections are accepted.
    m_daemon.setArguments(
        {configuration, "--nofork", "--nopidfile", "--print-address", "--address=unix:path=" + socket});
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start();
    if (!m_daemon.waitForStarted(3000)) return;
    QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired()) m_daemon.waitForReadyRead(100);
    if (!m_daemon.canReadLine() || !QFile::exists(socket)) return;
    m_address = "unix:path=" + socket;
    const char* variable = kind == Kind::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS";
    setenv(variable, m_address.toUtf8().constData(), 1);
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(2000)) m_daemon.kill();
    m_daemon.waitForFinished(1000);
}

namespace {
PrivateBus* processBuses[2] = {nullptr, nullptr};

template <PrivateBus::Kind kind>
PrivateBus& processBus() {
    PrivateBus*& bus = processBuses[static_cast<int>(kind)];
    if (bus == nullptr) {
        bus = new PrivateBus(kind, PrivateBus::Activation::Standard, PrivateBus::Scope::Process);
        // Stopped with the application object, not left running after the
        // process; after the queues of monitors made later, which may be
        // talking to it then (post routines run last added first).
        qAddPostRoutine([] {
            PrivateBus*& stopped = processBuses[static_cast<int>(kind)];
            delete stopped;
            stopped = nullptr;
        });
    }
    return *bus;
}
}  // namespace

PrivateBus& processSessionBus() { return processBus<PrivateBus::Kind::Session>(); }

PrivateBus& processSystemBus() { return processBus<PrivateBus::Kind::System>(); }

}  // namespace vantle::test
