#include "support/stalled_mount.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace vantle::test {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

StalledMount::StalledMount(const QString& folder) : m_folder(folder) {
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        m_problem = QStringLiteral("cannot open /dev/fuse (needs root and FUSE): %1").arg(systemError());
        return;
    }
    // The kernel's first request (INIT) is never read, let alone answered:
    // every later request under the mount waits for it.
    const QByteArray options = QStringLiteral("fd=%1,rootmode=40000,user_id=%2,group_id=%3")
                                   .arg(fuse)
                                   .arg(::getuid())
                                   .arg(::getgid())
                                   .toLatin1();
    if (::mount("stalled", QFile::encodeName(folder).constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        m_problem = QStringLiteral("cannot mount FUSE (needs root or CAP_SYS_ADMIN): %1").arg(systemError());
        ::close(fuse);
        return;
    }
    m_fuse = fuse;
}

StalledMount::~StalledMount() { tearDown(); }

void StalledMount::tearDown() {
    if (m_fuse < 0) return;
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    // The last descriptor of the connection aborts it: whatever still waits on it fails.
    ::close(m_fuse);
    m_fuse = -1;
}

bool StalledMount::finishesWithin(int timeoutMs, const std::function<void()>& work) {
    // A QThread rather than a std::thread: objects made there may start timers.
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    if (thread->wait(QDeadlineTimer(timeoutMs))) return true;
    tearDown();
    // Work stuck on anything else would hang the test program: stop it loudly.
    if (!thread->wait(QDeadlineTimer(timeoutMs))) qFatal("work under a stalled mount went on after its teardown");
    return false;
}

}  // namespace vantle::test
