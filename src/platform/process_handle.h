#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <sys/types.h>

namespace vantle::platform {

// A process held through a pidfd: a signal sent through it reaches the process
// it was opened for or fails, never a later process that got the same pid.
class ProcessHandle {
public:
    enum class Status {
        open,
        gone,         // no such process, or it ended while being opened
        reused,       // the pid now belongs to a process started at another time
        otherUser,    // the process runs as another user
        unsupported,  // the kernel has no pidfd_open, or does not tell whom a pidfd holds
        foreign,      // /proc is another pid namespace's: its pids are not ours to signal
    };

    // Opens the process `pid` and only when, once it is held, /proc shows it
    // with `startTime` (clock ticks after boot) and owned by `owner`, and the
    // kernel confirms that the held process is the one /proc showed.
    static ProcessHandle open(pid_t pid, unsigned long long startTime, uid_t owner,
                              const QString& procRoot = QStringLiteral("/proc"));
    // The start time /proc/PID/stat gives; 0 when it cannot be read.
    static unsigned long long startTimeOf(pid_t pid, const QString& procRoot = QStringLiteral("/proc"));

    ProcessHandle(ProcessHandle&& other) noexcept = default;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept = default;

    Status status() const { return m_status; }
    bool isOpen() const { return m_status == Status::open; }
    pid_t pid() const { return m_pid; }

    // pidfd_send_signal: 0 when sent, else the errno.
    int sendSignal(int signal) const;

private:
    ProcessHandle(pid_t pid, Status status, int fd = -1) : m_pid(pid), m_status(status), m_fd(fd) {}

    pid_t m_pid;
    Status m_status;
    Descriptor m_fd;
};

}  // namespace vantle::platform
