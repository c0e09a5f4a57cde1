// A process held through a pidfd: opened only for the process that was
// sampled (same start time, same owner), and signalled through the handle.
#include "platform/process_handle.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
}  // namespace vantle::platform
