#include "platform/process_handle.h"

#include "platform/process_table_reader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantle::platform {
namespace {

int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

QString procPath(const QString& procRoot, pid_t pid) { return procRoot + u'/' + QString::number(pid); }

// A /proc mounted for another pid namespace (a container that sees its
// host's) names other processes by the same numbers.
bool isOwnProc(const QString& procRoot) {
    return QFileInfo(procRoot + QStringLiteral("/self")).canonicalFilePath().section(u'/', -1) ==
           QString::number(::getpid());
}

// The pid of the process a pidfd holds as this /proc numbers it: -1 once it
// has ended, nullopt when the kernel does not say.
std::optional<long> heldPid(const QString& procRoot, int fd) {
    QFile file(procRoot + QStringLiteral("/self/fdinfo/") + QString::number(fd));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : file.read(4096).split('\n')) {
        if (!line.startsWith("Pid:")) continue;
        bool ok = false;
        const long pid = line.mid(4).trimmed().toLong(&ok);
        if (ok) return pid;
    }
    return std::nullopt;
}

}  // namespace

unsigned long long ProcessHandle::startTimeOf(pid_t pid, const QString& procRoot) {
    QFile file(procPath(procRoot, pid) + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = file.read(4096);
    ProcessStat stat;
    if (!ProcessTableReader::parseStat(std::string_view(text.constData(), size_t(text.size())), stat) ||
        stat.pid != pid) {
        return 0;
    }
    return stat.startTime;
}

ProcessHandle ProcessHandle::open(pid_t pid, unsigned long long startTime, uid_t owner, const QString& procRoot) {
    if (!isOwnProc(procRoot)) return {pid, Status::foreign};
    const int fd = pidfdOpen(pid);
    if (fd < 0) return {pid, errno == ENOSYS ? Status::unsupported : Status::gone};
    ProcessHandle handle(pid, Status::open, fd);
    // Checked only once the process is held: whatever /proc shows now is the
    // held process, or a newer one when it has ended, which the start time tells.
    const unsigned long long now = startTimeOf(pid, procRoot);
    struct stat info {};
    // Still held after the read, under the same number: what was read was the held process.
    const std::optional<long> held = heldPid(procRoot, fd);
    if (!held) {
        handle.m_status = Status::unsupported;
    } else if (*held != -1 && *held != pid) {
        handle.m_status = Status::foreign;
    } else if (*held == -1 || now == 0 || ::stat(procPath(procRoot, pid).toLocal8Bit().constData(), &info) != 0) {
        handle.m_status = Status::gone;
    } else if (now != startTime) {
        handle.m_status = Status::reused;
    } else if (info.st_uid != owner) {
        handle.m_status = Status::otherUser;
    }
    return handle;
}

int ProcessHandle::sendSignal(int signal) const {
    if (!isOpen()) return ESRCH;
    if (::syscall(SYS_pidfd_send_signal, m_fd.get(), signal, nullptr, 0) == 0) return 0;
    return errno;
}

}  // namespace vantle::platform
