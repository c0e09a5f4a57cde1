// The real program started as a hostile environment starts it: no display,
// a shared temporary folder instead of a runtime folder, signals ignored by
// its parent, a lock already taken. Where it cannot go on it says why in one
// line; where it can, it starts or hands over to the running one.
#include "support/event_loop.h"
#include "support/fifo_guard.h"
#include "support/program_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantle::test {
namespace {

// Each table row is a struct with a name, which names its test and stands
// for it in ctest's listing (PrintTo).
const auto startCaseName = [](const auto& info) { return std::string(info.param.name); };

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    // Reads the program's error output as it comes.
    bool waitForError(QProcess& program, const QByteArray& text, int timeoutMs) {
        return spinUntil(
                   [&] {
                       errors += program.readAllStandardError();
                       return errors.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   timeoutMs) &&
               errors.contains(text);
    }

    ProgramSandbox sandbox;
    QByteArray errors;
};

// The limit on open files of a running process: soft and hard, as
// /proc/PID/limits lists them ("Max open files  1024  20000  files").
std::pair<QString, QString> openFileLimits(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (!line.startsWith("Max open files")) continue;
        const QStringList fields = QString::fromLatin1(line.mid(14)).simplified().split(' ');
        return {fields.value(0), fields.value(1)};
    }
    return {};
}

// Started by a shell that leaves it few descriptors: the program takes all
// it may before anything of it opens a file.
TEST_F(ProgramStart, ItRaisesItsLimitOnOpenFilesToTheHardOne) {
    QProcess program;
    ASSERT_TRUE(sandbox.startAndWaitForLaunch(program, {"/bin/sh", "-c", "ulimit -Sn 256 && exec \"$@\"", "sh"}))
        << program.readAllStandardError().constData();
    const auto [soft, hard] = openFileLimits(program.processId());
    EXPECT_FALSE(hard.isEmpty());
    EXPECT_NE(hard, "256") << "the shell lowered the soft limit only";
    EXPECT_EQ(soft, hard);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
}

// A FIFO where the last update's result is read, 20 s after the start: it
// used to park the main thread in open(), deaf to launches and to SIGTERM.
TEST_F(ProgramStart, AFifoWhereTheLastUpdatesResultIsReadNeitherHoldsItNorStays) {
    const QString result = sandbox.home() + "/state/kElvas/update-result.txt";
    ASSERT_TRUE(makeFifo(result));
    QProcess program;
    ASSERT_TRUE(sandbox.startAndWaitForLaunch(program)) << program.readAllStandardError().constData();
    ASSERT_TRUE(spinUntil([&] { return !QFileInfo::exists(result); }, 60'000)) << "the result was never read";
    EXPECT_TRUE(sandbox.answersALaunch());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return program.state() == QProcess::NotRunning; }, 5000)) << "SIGTERM took over 5 s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

struct DisplayCase {
    const char* name;
    QStringList unset;
    QList<QPair<QString, QString>> set;  // "{runtime}" stands for the sandbox's runtime folder
    QByteArray expected;                 // likewise
    // A socket file in the runtime folder that nobody listens on, as a compositor that ended leaves it.
    QString leftBehind = {};
};

void PrintTo(const DisplayCase& row, std::ostream* out) { *out << row.name; }

// Binds a socket at the path and closes it: the file stays, answering nobody.
bool leaveSocketBehind(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address.sun_path))) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) ::close(fd);
    return bound && QFileInfo::exists(path);
}

class WithoutADisplay : public ProgramStart, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(WithoutADisplay, ItSaysSoInOneLineAndExits) {
    const auto placed = [&](QString text) { return text.replace("{runtime}", sandbox.runtimeFolder()); };
    for (const QString& name : GetParam().unset) sandbox.environment.remove(name);
    for (const auto& [name, value] : GetParam().set) sandbox.environment.insert(name, placed(value));
    if (!GetParam().leftBehind.isEmpty()) {
        ASSERT_TRUE(leaveSocketBehind(sandbox.runtimeFolder() + "/" + GetParam().leftBehind));
    }
    QProcess program;
    sandbox.start(program);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError(), placed(QString::fromUtf8(GetParam().expected)).toUtf8());
}

// The Wayland rows keep DISPLAY, whose X server answers: what is missing is the compositor.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutADisplay,
    ::testing::Values(
        DisplayCase{"NoneAtAll",
                    {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                    {},
                    "vantle: no display: run it inside a desktop session\n"},
        DisplayCase{"OneNobodyServes",
                    {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                    {{"DISPLAY", ":4242"}},
                    "vantle: no display (:4242 cannot be reached): run it inside a desktop session\n"},
        DisplayCase{"WaylandAskedForAndAbsent",
                    {"WAYLAND_DISPLAY"},
                    {{"QT_QPA_PLATFORM", "wayland"}},
                    "vantle: no display (no Wayland compositor at {runtime}/wayland-0): run it inside a desktop "
                    "session\n"},
        DisplayCase{"WaylandSocketLeftBehind",
                    {},
                    {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}},
                    "vantle: no display (no Wayland compositor at {runtime}/wayland-1): run it inside a desktop "
                    "session\n",
                    "wayland-1"},
        DisplayCase{"WaylandWithoutARuntimeFolder",
                    {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
                    {{"QT_QPA_PLATFORM", "wayland"}},
                    "vantle: no display (no Wayland compositor: XDG_RUNTIME_DIR, where wayland-0 would be, is not "
                    "set): run it inside a desktop session\n"},
        DisplayCase{"NeitherTheSessionsCompositorNorItsXServer",
                    {"QT_QPA_PLATFORM"},
                    {{"WAYLAND_DISPLAY", "wayland-2"}, {"DISPLAY", ":4242"}},
                    "vantle: no display (no Wayland compositor at {runtime}/wayland-2; :4242 cannot be reached): "
                    "run it inside a desktop session\n"}),
    startCaseName);

// Without XDG_RUNTIME_DIR the socket once went to the temporary folder that
// every user shares, where another user could make our folder first and keep
// the program from starting; it goes to the user's cache now.
struct SharedTempCase {
    const char* name;
    // Plays the other user in that folder; may keep what it made alive.
    std::function<std::shared_ptr<void>(const QString& tempFolder)> prepare;
    bool starts;
};

void PrintTo(const SharedTempCase& row, std::ostream* out) { *out << row.name; }

constexpr uid_t kOtherUser = 65534;

bool makeFolderOf(const QString& path, uid_t owner, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), mode) == 0 && ::chown(name.constData(), owner, owner) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

class InASharedTemporaryFolder : public ProgramStart, public ::testing::WithParamInterface<SharedTempCase> {};

TEST_P(InASharedTemporaryFolder, AnotherUsersFilesNeitherBlockNorHoldTheLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "plays another user, which only root may";
    const QString temp = sandbox.home() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(temp));
    ::chmod(QFile::encodeName(temp).constData(), 01777);
    sandbox.environment.remove("XDG_RUNTIME_DIR");
    sandbox.environment.insert("TMPDIR", temp);
    const std::shared_ptr<void> planted = GetParam().prepare(temp);
    const QString ours = sandbox.home() + "/cache/kElvas/runtime-" + QSysInfo::machineHostName();
    // As the program names it: its home written "~".
    const QString shown = "~/cache/kElvas/runtime-" + QSysInfo::machineHostName();

    QProcess program;
    if (!GetParam().starts) {
        sandbox.start(program);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 1);
        // Qt may warn about the missing runtime folder before; ours is the last line.
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(said.mid(said.lastIndexOf('\n', said.size() - 2) + 1),
                  "vantle: cannot start: " + shown.toUtf8() +
                      " belongs to another user (uid 65534); set XDG_RUNTIME_DIR to a private folder of yours\n");
        return;
    }
    ASSERT_TRUE(sandbox.startAndWaitForLaunch(program)) << program.readAllStandardError().constData();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(ours).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(sandbox.launchAgain(), 0);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

// Another user's lock and socket where an older version kept ours.
struct PlantedLock {
    QLockFile lock;
    QLocalServer server;
    explicit PlantedLock(const QString& folder) : lock(folder + "/vantle.lock") {
        lock.tryLock(0);
        server.listen(folder + "/vantle.socket");
    }
};

INSTANTIATE_TEST_SUITE_P(
    Cases, InASharedTemporaryFolder,
    ::testing::Values(SharedTempCase{"NothingThere", [](const QString&) { return std::shared_ptr<void>(); }, true},
                      SharedTempCase{"AnotherUsersPrivateFolderWithTheOldName",
                                     [](const QString& temp) {
                                         makeFolderOf(temp + "/vantle", kOtherUser, 0700);
                                         return std::shared_ptr<void>();
                                     },
                                     true},
                      SharedTempCase{"AnotherUsersLockAndSocketUnderTheOldName",
                                     [](const QString& temp) {
                                         makeFolderOf(temp + "/vantle", kOtherUser, 0777);
                                         return std::shared_ptr<void>(std::make_shared<PlantedLock>(temp + "/vantle"));
                                     },
                                     true},
                      SharedTempCase{"AnotherUsersFolderUnderTheOldFallbacksName",
                                     [](const QString& temp) {
                                         makeFolderOf(temp + "/vantle-" + QString::number(::geteuid()), kOtherUser,
                                                      0777);
                                         return std::shared_ptr<void>();
                                     },
                                     true},
                      // Only a fault of the user's own home stops the start, with the reason.
                      SharedTempCase{"AnotherUsersFolderInTheCache",
                                     [](const QString& temp) {
                                         const QString cache = QFileInfo(temp).path() + "/cache/kElvas";
                                         QDir().mkpath(cache);
                                         makeFolderOf(cache + "/runtime-" + QSysInfo::machineHostName(), kOtherUser,
                                                      0700);
                                         return std::shared_ptr<void>();
                                     },
                                     false}),
    startCaseName);

struct SignalCase {
    const char* name;
    int signal;
    const char* signalName;
    bool ignoredAtStart;
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.name; }

class ASignal : public ProgramStart, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ASignal, QuitsUnlessItWasIgnoredAtStart) {
    const SignalCase& row = GetParam();
    QStringList wrapper;
    if (row.ignoredAtStart) wrapper = {"/usr/bin/env", QStringLiteral("--ignore-signal=%1").arg(row.signalName)};
    QProcess program;
    ASSERT_TRUE(sandbox.startAndWaitForLaunch(program, wrapper)) << program.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(program.processId()), row.signal);
    if (!row.ignoredAtStart) {
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(sandbox.log().contains("[lifecycle] quit v"));
        return;
    }
    // Twice: the first answer might come from the loop pass that also quits.
    EXPECT_TRUE(sandbox.answersALaunch());
    EXPECT_TRUE(sandbox.answersALaunch());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ASignal,
                         ::testing::Values(SignalCase{"HangUpUnderNohup", SIGHUP, "HUP", true},
                                           SignalCase{"InterruptIgnoredByTheShell", SIGINT, "INT", true},
                                           SignalCase{"HangUpFromAClosingTerminal", SIGHUP, "HUP", false}),
                         startCaseName);

// A launch that finds the lock taken: a program that started at the same
// instant holds it while it has not begun to listen, or one that hangs does.
struct LockHolder {
    const char* name;
    bool listensOnceAskedToWait;
    bool listensFromTheStart;
    bool answers;
};

void PrintTo(const LockHolder& row, std::ostream* out) { *out << row.name; }

class ALockTakenBy : public ProgramStart, public ::testing::WithParamInterface<LockHolder> {};

TEST_P(ALockTakenBy, IsWaitedForAndHandedOverToOrNamed) {
    const LockHolder& holder = GetParam();
    const QString folder = sandbox.runtimeFolder() + "/vantle";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Beside the settings it guards; the socket in the runtime folder.
    ASSERT_TRUE(QDir().mkpath(sandbox.configFolder()));
    QLockFile lock(sandbox.configFolder() + "/vantle.lock");
    ASSERT_TRUE(lock.tryLock(0));
    QLocalServer server;
    QByteArray asked;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, [&, peer] {
            asked += peer->readAll();
            if (holder.answers && asked == "activate\n") peer->write("shown\n");
        });
    });
    if (holder.listensFromTheStart) {
        ASSERT_TRUE(server.listen(folder + "/vantle.socket"));
    }

    QProcess program;
    sandbox.start(program);
    if (holder.listensOnceAskedToWait) {
        ASSERT_TRUE(waitForError(program, "is starting; waiting for it", 20000)) << errors.constData();
        ASSERT_TRUE(server.listen(folder + "/vantle.socket"));
    }
    ASSERT_TRUE(spinUntil([&] { return program.state() == QProcess::NotRunning; }, 30000));
    errors += program.readAllStandardError();
    if (holder.answers) {
        EXPECT_EQ(program.exitCode(), 0) << errors.constData();
        EXPECT_EQ(asked, "activate\n");
        return;
    }
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(errors.endsWith("vantle: the running Vantle (pid " + QByteArray::number(::getpid()) +
                                ") did not answer within 10 s; quit it, then start again\n"))
        << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Cases, ALockTakenBy,
                         ::testing::Values(LockHolder{"AProgramStartingAtTheSameInstant", true, false, true},
                                           LockHolder{"AProgramThatNeverListens", false, false, false},
                                           LockHolder{"AProgramThatListensButHangs", false, true, false}),
                         startCaseName);

}  // namespace
}  // namespace vantle::test
