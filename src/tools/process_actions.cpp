/*
 * Ends, reveals and describes processes for the user. `terminate` goes through its refusals first,
 * opens a handle on the process next, and sends and logs only with that handle open. The other
 * actions are thin: `reveal` rests on `executablePath`, and `whyHot` on `heatContributorLine`.
 */
#include "tools/process_actions.h"

#include "foundation/number_text.h"
#include "foundation/open_main_window_request.h"
#include "foundation/visible_text.h"
#include "platform/pasteboard.h"
#include "platform/process_handle.h"
#include "platform/workspace.h"
#include "settings/developer_mode_store.h"

#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace vantle {
namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators points out
// a status added later. `open` yields an empty text; `terminate` asks only about handles that are
// not open.
QString refusal(platform::ProcessHandle::Status status) {
    using S = platform::ProcessHandle::Status;
    switch (status) {
    case S::gone: return QStringLiteral("The process has ended.");
    case S::reused: return QStringLiteral("The process has ended; its pid now belongs to another process.");
    case S::otherUser: return QStringLiteral("The process belongs to another user.");
    case S::unsupported: return QStringLiteral("This system cannot address a process safely (no pidfd).");
    case S::foreign:
        return QStringLiteral("This program sees the processes of another pid namespace; it signals none of them.");
    case S::open: break;
    }
    return {};
}

}  // namespace

ProcessActions::Signaller ProcessActions::Signaller::system() {
    // The ids are read at each call, and `terminate` makes this call anew whenever it is given no
    // signaller.
    return {[](const platform::ProcessHandle& handle, int signal) { return handle.sendSignal(signal); }, ::geteuid(),
            ::getpid()};
}

ProcessActions::Result ProcessActions::terminate(const ProcessSnapshot& process, bool force,
                                                 const Signaller& signaller) {
    // To the system's kill, a pid of 0 or below means a group of processes, so such a number never
    // names a single one.
    if (process.pid < 1 || process.pid == signaller.self) return {Outcome::ignored, {}};
    if (process.pid == 1)
        return {Outcome::refused, QStringLiteral("pid 1 starts and keeps the system; it is never signalled.")};
    if (!DeveloperModeStore::shared().isEnabled()) {
        return {Outcome::refused, QStringLiteral("Signals are sent only in Developer Mode.")};
    }
    // The handle lives until after the send: a pid reused in between does not lead the signal to
    // the newcomer.
    const auto handle = platform::ProcessHandle::open(process.pid, process.startTime, signaller.user,
                                                      signaller.procRoot);
    if (!handle.isOpen()) return {Outcome::refused, refusal(handle.status())};

    const QString name = force ? QStringLiteral("SIGKILL") : QStringLiteral("SIGTERM");
    const QString line = QStringLiteral("process %1 pid=%2").arg(name).arg(process.pid);
    // The process can still end after the handle was opened; what the send then returns is
    // reported as a failure, not as a refusal.
    const int error = signaller.send(handle, force ? SIGKILL : SIGTERM);
    if (error != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        DeveloperModeStore::shared().log(line + QStringLiteral(" failed: ") + reason, QStringLiteral("error"));
        return {Outcome::failed, name + QStringLiteral(" failed: ") + reason};
    }
    DeveloperModeStore::shared().log(line, QStringLiteral("process"));
    return {Outcome::sent, {}};
}

QString ProcessActions::executablePath(qint32 pid, const QString& procRoot) {
    if (pid < 1) return {};
    // The link target comes back empty when the process has ended or its link may not be read.
    const QString target = QFileInfo(procRoot + u'/' + QString::number(pid) + QStringLiteral("/exe")).symLinkTarget();
    // A program replaced or removed since it started shows as "… (deleted)".
    if (target.isEmpty() || !QFileInfo(target).isFile()) return {};
    return target;
}

void ProcessActions::reveal(qint32 pid, const QString& procRoot) {
    const QString path = executablePath(pid, procRoot);
    if (!path.isEmpty()) platform::Workspace::showItem(path);
}

QString ProcessActions::heatContributorLine(const ProcessSnapshot& process) {
    // What is copied may be pasted into a shell: the name as it is shown, on one line.
    return VisibleText::name(process.name) + QStringLiteral(" (pid ") + QString::number(process.pid) +
           QStringLiteral(") · ") + NumberText::fixed(process.cpuPercent, 1) + QStringLiteral("% CPU · ") +
           NumberText::fixed(process.memoryMB, 0) + QStringLiteral(" MB — likely heat contributor");
}

void ProcessActions::whyHot(const ProcessSnapshot& process) {
    // Copied first, so the line is ready to paste by the time the window is asked for.
    platform::Pasteboard::setString(heatContributorLine(process));
    postOpenMainWindow(QStringLiteral("Lab"));
}

void ProcessActions::copyPid(qint32 pid) { platform::Pasteboard::setString(QString::number(pid)); }

}  // namespace vantle
