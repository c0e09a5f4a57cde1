#pragma once

#include "sampling/process_snapshot.h"

#include <QString>

#include <functional>
#include <sys/types.h>

namespace vantle {

namespace platform {
class ProcessHandle;
}

// What the Monitor tab's process rows do with a process: copy a line about
// it, reveal its program, and end it with a signal. Main thread.
class ProcessActions {
public:
    ProcessActions() = delete;

    enum class Outcome {
        sent,
        ignored,  // no process to address: a pid below 1, or this program (silently, as asked)
        refused,  // a process that is never signalled from here; `message` says why
        failed,   // the signal could not be sent; `message` says why
    };
    struct Result {
        Outcome outcome;
        QString message;  // empty for sent and ignored
    };

    // Who signals, and as whom: the real system in the program, stand-ins in tests.
    struct Signaller {
        std::function<int(const platform::ProcessHandle&, int signal)> send;  // 0, or an errno
        uid_t user;
        pid_t self;
        QString procRoot = QStringLiteral("/proc");
        static Signaller system();
    };

    // SIGKILL when `force`, else SIGTERM, to the process of the snapshot and
    // to no other: it is held through a pidfd opened only when it still has
    // the start time it was sampled with. Developer Mode only; pid 1 and
    // other users' processes are refused. A sent signal is logged, a failed
    // one logged as an error.
    static Result terminate(const ProcessSnapshot& process, bool force,
                            const Signaller& signaller = Signaller::system());

    // Selects the process's program (/proc/PID/exe) in the file manager; a
    // process that ended, or whose program is gone, shows nothing.
    static void reveal(qint32 pid, const QString& procRoot = QStringLiteral("/proc"));
    // The program file of a process, or empty.
    static QString executablePath(qint32 pid, const QString& procRoot = QStringLiteral("/proc"));

    // "clang (pid 4127) · 182.4% CPU · 2310 MB — likely heat contributor".
    static QString heatContributorLine(const ProcessSnapshot& process);
    // Copies that line, then asks for the main window on the Lab tab.
    static void whyHot(const ProcessSnapshot& process);
    static void copyPid(qint32 pid);
};

}  // namespace vantle
