/*
 * Starts the program under test in a temporary home and watches it from outside. The constructor
 * lays out the folders and fills `environment` and `executable`, which a test may change before
 * start() hands them to a QProcess. A launch is recognized by a line in the log file, a running
 * instance by its answer on a local socket, and windows by the text xdotool prints. Settings that
 * replace the constructor's must keep verbose logging on where a test waits for the launch line.
 */
#include "support/program_sandbox.h"

#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/x11_screen.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>

#include <unistd.h>

namespace vantle::test {

namespace {
constexpr char kLaunchLine[] = "[lifecycle] launch v";
}

ProgramSandbox::ProgramSandbox() {
    // The folder has to exist before writeSettings(): QFile creates a file, but not its parent
    // folders.
    QDir().mkpath(configFolder());
    writeSettings(R"({"kelvas.dev.verboseLogging": true})");
    QDir().mkpath(runtimeFolder());
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A copy taken now: a bus address that a PrivateBus puts in this process's environment later
    // is not in it.
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home());
    environment.insert("XDG_CONFIG_HOME", home() + "/config");
    environment.insert("XDG_STATE_HOME", home() + "/state");
    environment.insert("XDG_DATA_HOME", home() + "/data");
    environment.insert("XDG_CACHE_HOME", home() + "/cache");
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The update host, moved where the allow-list refuses it: no request leaves the machine.
    environment.insert("VANTLE_UPDATE_BASE_URL", "https://localhost:1/");
    executable = programPath();
}

void ProgramSandbox::writeSettings(const QByteArray& json) const {
    QFile file(settingsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(json);
}

QString ProgramSandbox::log() const { return QString::fromUtf8(readFile(home() + "/state/Vantle/kelvas.log")); }

void ProgramSandbox::start(QProcess& program, const QStringList& wrapper) const {
    QStringList command = wrapper + QStringList{executable};
    // Root skips file modes through these two capabilities. They leave both the inheritable and
    // the bounding set, because a root process regains on exec whatever either set still holds. A
    // wrapper goes after the "--", so it runs with the same limits.
    if (::geteuid() == 0) {
        command = QStringList{"/usr/bin/setpriv",
                              "--inh-caps",
                              "-dac_override,-dac_read_search",
                              "--bounding-set",
                              "-dac_override,-dac_read_search",
                              "--"} +
                  command;
    }
    program.setProcessEnvironment(environment);
    program.setProgram(command.takeFirst());
    program.setArguments(command);
    program.start();
    program.waitForStarted(5000);
}

// Only a failsafe: a sanitizer build starting on two loaded cores took past 20 s.
constexpr int kLaunchFailsafeMs = 120'000;

// The wait also ends when the program exits, so an early crash does not use up the whole failsafe.
// The log is therefore read once more to tell a launch from an exit.
bool ProgramSandbox::startAndWaitForLaunch(QProcess& program, const QStringList& wrapper) const {
    start(program, wrapper);
    return spinUntil([&] { return log().contains(kLaunchLine) || program.state() == QProcess::NotRunning; },
                     kLaunchFailsafeMs) &&
           log().contains(kLaunchLine);
}

// A crash gives -1 as well. A launch still running after the failsafe is killed when `again` is
// destroyed.
int ProgramSandbox::launchAgain(QByteArray* standardError) const {
    QProcess again;
    start(again);
    const bool ended = again.waitForFinished(kLaunchFailsafeMs);
    if (standardError) *standardError = again.readAllStandardError();
    return ended && again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
}

bool ProgramSandbox::answersALaunch() const {
    QLocalSocket socket;
    socket.connectToServer(runtimeFolder() + "/vantle/vantle.socket");
    if (!socket.waitForConnected(5000)) return false;
    socket.write("activate\n");
    // The answer may arrive in pieces, so this reads on until a whole line is there; a closed
    // connection or 10 s of silence ends the wait.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(10000)) return false;
    }
    return socket.readLine() == "shown\n";
}

namespace {

QString xdotoolSays(const QStringList& arguments, const QString& display = {}) {
    return QString::fromUtf8(xdotool(arguments, display).standardOutput);
}

// "Position: -5,40" and "Geometry: 800x600" give QRect(-5, 40, 800, 600); the minus sign admits
// windows partly off the screen.
std::optional<QRect> frameOf(const QString& windowId, const QString& display = {}) {
    static const QRegularExpression position(R"(Position: (-?\d+),(-?\d+))");
    static const QRegularExpression geometry(R"(Geometry: (\d+)x(\d+))");
    const QString text = xdotoolSays({"getwindowgeometry", windowId}, display);
    const auto at = position.match(text);
    const auto size = geometry.match(text);
    if (!at.hasMatch() || !size.hasMatch()) return std::nullopt;
    return QRect(at.captured(1).toInt(), at.captured(2).toInt(), size.captured(1).toInt(), size.captured(2).toInt());
}

}  // namespace

QList<QRect> windowsOf(qint64 pid, const QString& display) {
    QList<QRect> frames;
    const QString ids = xdotoolSays({"search", "--onlyvisible", "--pid", QString::number(pid)}, display);
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        // A window can close between the search and this query; it is then left out.
        if (const auto frame = frameOf(id, display)) frames.append(*frame);
    }
    return frames;
}

std::optional<QRect> windowOfSize(qint64 pid, QSize size, const QString& display) {
    for (const QRect& frame : windowsOf(pid, display)) {
        if (frame.size() == size) return frame;
    }
    return std::nullopt;
}

std::optional<QRect> focusedWindow() {
    const QString id = xdotoolSays({"getwindowfocus"}).trimmed();
    return id.isEmpty() ? std::nullopt : frameOf(id);
}

}  // namespace vantle::test
