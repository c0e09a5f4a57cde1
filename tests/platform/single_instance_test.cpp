#include "platform/single_instance.h"

#include "platform/paths.h"
#include "platform/private_runtime_folder.h"

#include "support/event_loop.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantle::platform {
namespace {

using Claim = SingleInstance::Claim;

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowItselfAndWaitsForItsAnswer) {
    SingleInstance first("vantle-test");
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The later launch blocks while it waits; the first answers from this thread's loop.
    std::atomic<std::optional<Claim>> claimed;
    std::thread later([&] {
        SingleInstance second("vantle-test");
        claimed = second.claim();
    });
    EXPECT_TRUE(test::spinUntil([&] { return claimed.load().has_value(); }, 15000));
    later.join();
    EXPECT_EQ(claimed.load(), Claim::handedOver);
    EXPECT_EQ(asked.count(), 1);
}

// The environment variable for the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { qputenv(m_name, m_old); }

private:
    const char* m_name;
    QByteArray m_old;
};

// A shell of ssh or `sudo -u` may have another runtime folder: two copies
// then ran on one settings file, each writing it whole from what it held.
TEST(SingleInstance, ALaunchWithAnotherRuntimeFolderStillFindsTheFirst) {
    QTemporaryDir desktop;
    QTemporaryDir shell;
    const ScopedEnvironment first_runtime("XDG_RUNTIME_DIR", QFile::encodeName(desktop.path()));
    SingleInstance first("vantle-test-runtimes");
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    std::atomic<std::optional<Claim>> claimed;
    {
        const ScopedEnvironment other_runtime("XDG_RUNTIME_DIR", QFile::encodeName(shell.path()));
        std::thread later([&] {
            SingleInstance second("vantle-test-runtimes");
            claimed = second.claim(5000);
        });
        EXPECT_TRUE(test::spinUntil([&] { return claimed.load().has_value(); }, 15000));
        later.join();
    }
    EXPECT_EQ(claimed.load(), Claim::handedOver);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(test::modeOf(Paths::settingsFolder() + "/vantle-test-runtimes.lock"), 0600u);
}

// No folder another user could make first (the shared temporary folder's
// "vantle-<uid>" once was the fallback) stands in for a missing runtime folder.
TEST(PrivateRuntimeFolder, WithoutAUsableRuntimeFolderItIsOneInTheUsersCache) {
    // One of another user's, as a shell of `sudo -u` keeps it.
    QTemporaryDir theirs;
    QList<QByteArray> runtimes{QByteArray(), QByteArray("relative"), QByteArray("/nowhere/at/all")};
    if (::geteuid() == 0 && QDir().mkpath(theirs.filePath("vantle")) &&
        ::chown(QFile::encodeName(theirs.filePath("vantle")).constData(), 65534, 65534) == 0)
        runtimes.append(QFile::encodeName(theirs.path()));
    const QString cached = Paths::cacheHome() + "/kElvas/runtime-" + QSysInfo::machineHostName();
    for (const QByteArray& runtime : runtimes) {
        SCOPED_TRACE(runtime.toStdString());
        const ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime);
        const PrivateRuntimeFolder folder;
        EXPECT_TRUE(folder.isUsable()) << qPrintable(folder.problem());
        EXPECT_EQ(folder.path(), cached);
        EXPECT_EQ(test::modeOf(cached), 0700u);
    }
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstHasGone) {
    {
        SingleInstance first("vantle-test-gone");
        ASSERT_EQ(first.claim(), Claim::primary);
    }
    SingleInstance next("vantle-test-gone");
    EXPECT_EQ(next.claim(), Claim::primary);
}

TEST(SingleInstance, TheLockOfAKilledFirstIsTakenOver) {
    const QString name = "vantle-test-killed";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The child claims, says so, and waits to be killed; it never returns to the test.
        SingleInstance instance(name);
        const char claimed = instance.claim(0) == Claim::primary ? 'p' : 'f';
        (void)!::write(ready[1], &claimed, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char claimed = 0;
    const bool answered = ::poll(&wait, 1, 15000) == 1 && ::read(ready[0], &claimed, 1) == 1;
    ::close(ready[0]);
    ::kill(first, SIGKILL);
    ASSERT_EQ(::waitpid(first, nullptr, 0), first);
    ASSERT_TRUE(answered);
    ASSERT_EQ(claimed, 'p');
    const QString lock = Paths::settingsFolder() + "/" + name + ".lock";
    ASSERT_TRUE(QFileInfo::exists(lock)) << "a killed program leaves its lock behind";

    SingleInstance next(name);
    EXPECT_EQ(next.claim(2000), Claim::primary) << next.failure().toStdString();
}

// Another program of the user may talk to the socket: only "activate" shows us.
TEST(SingleInstance, AnyOtherMessageIsIgnored) {
    const QString name = "vantle-test-messages";
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    const QString socketPath = PrivateRuntimeFolder().path() + "/" + name + ".socket";

    const QByteArray other[] = {"hello\n",     "ACTIVATE\n",   "activate \n",
                                " activate\n", "activat\n",    "\n",
                                "shown\n",     "activate\r\n", QByteArray(100000, 'a') + "\n"};
    for (const QByteArray& message : other) {
        SCOPED_TRACE(message.left(12).toStdString());
        // The same connection then asks properly: its answer comes once the other line has been read.
        std::atomic<bool> done = false;
        QByteArray answer;
        std::thread peer([&] {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(5000)) {
                socket.write(message);
                socket.waitForBytesWritten(5000);
                socket.write("activate\n");
                while (!socket.canReadLine() && socket.waitForReadyRead(10000)) {}
                answer = socket.readAll();
            }
            done = true;
        });
        EXPECT_TRUE(test::spinUntil([&] { return done.load(); }, 15000));
        peer.join();
        EXPECT_EQ(answer, "shown\n");
        EXPECT_EQ(asked.count(), 1);
        asked.clear();
    }
}

}  // namespace
}  // namespace vantle::platform
