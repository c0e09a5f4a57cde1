// A process held through a pidfd: opened only for the process that was
// sampled (same start time, same owner), and signalled through the handle.
#include "platform/process_handle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace vantle::platform {
namespace {

// A child that waits until it is signalled.
pid_t startSleeper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    return pid;
}

TEST(ProcessHandle, OpensOnlyTheSampledProcessAndSignalsIt) {
    const pid_t child = startSleeper();
    ASSERT_GT(child, 0);
    const unsigned long long started = ProcessHandle::startTimeOf(child);
    ASSERT_GT(started, 0u);

    EXPECT_EQ(ProcessHandle::open(child, started + 1, ::geteuid()).status(), ProcessHandle::Status::reused);
    EXPECT_EQ(ProcessHandle::open(child, started, ::geteuid() + 1).status(), ProcessHandle::Status::otherUser);

    const ProcessHandle handle = ProcessHandle::open(child, started, ::geteuid());
    ASSERT_TRUE(handle.isOpen());
    EXPECT_EQ(handle.pid(), child);
    EXPECT_EQ(handle.sendSignal(0), 0);
    EXPECT_EQ(handle.sendSignal(SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);

    // Once reaped the pid names no process (or another one): the old handle reaches nothing.
    EXPECT_EQ(handle.sendSignal(SIGTERM), ESRCH);
    EXPECT_NE(ProcessHandle::open(child, started, ::geteuid()).status(), ProcessHandle::Status::open);
    EXPECT_EQ(ProcessHandle::open(-5, started, ::geteuid()).status(), ProcessHandle::Status::gone);
}

// A /proc of another pid namespace (a container that sees its host's) numbers
// processes its own way: a pidfd opened by the number it shows holds another
// process here. Each case lays out such a /proc beside the real one: the
// child's entry copied, and this program's own entry ("self") made up.
TEST(ProcessHandle, RefusesWhereProcIsNotThisProgramsOwn) {
    const pid_t child = startSleeper();
    ASSERT_GT(child, 0);
    const unsigned long long started = ProcessHandle::startTimeOf(child);
    QFile realStat(QStringLiteral("/proc/%1/stat").arg(child));
    ASSERT_TRUE(realStat.open(QIODevice::ReadOnly));
    const QByteArray stat = realStat.readAll();
    const QString self = QString::number(::getpid());

    struct Case {
        const char* what;
        std::function<void(const QString& root)> laySelf;
        ProcessHandle::Status expected;
    };
    const Case cases[] = {
        {"its own entry is another process's",
         [](const QString& root) { QFile::link(QStringLiteral("/proc/1"), root + "/self"); },
         ProcessHandle::Status::foreign},
        {"the kernel numbers the held process otherwise",
         [&](const QString& root) {
             QDir().mkpath(root + '/' + self + "/fdinfo");
             QFile::link(root + '/' + self, root + "/self");
             // Whichever descriptor the pidfd gets.
             for (int fd = 0; fd < 1024; ++fd) {
                 QFile info(root + '/' + self + "/fdinfo/" + QString::number(fd));
                 ASSERT_TRUE(info.open(QIODevice::WriteOnly));
                 info.write("pos:\t0\nPid:\t4194305\n");
             }
         },
         ProcessHandle::Status::foreign},
        {"the kernel agrees (this program's own numbers)",
         [&](const QString& root) {
             QDir().mkpath(root + '/' + self);
             QFile::link(QStringLiteral("/proc/self/fdinfo"), root + '/' + self + "/fdinfo");
             QFile::link(root + '/' + self, root + "/self");
         },
         ProcessHandle::Status::open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir proc;
        ASSERT_TRUE(QDir().mkpath(proc.path() + '/' + QString::number(child)));
        QFile copy(proc.path() + '/' + QString::number(child) + "/stat");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(stat);
        copy.close();
        c.laySelf(proc.path());
        EXPECT_EQ(ProcessHandle::open(child, started, ::geteuid(), proc.path()).status(), c.expected);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace vantle::platform
