/*
 * Mounts a 4 MB tmpfs over a folder and uses it up with a single hidden file, which makeRoom()
 * deletes again.
 */
#include "support/full_disk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vantle::test {

namespace {

QString fillingOf(const QString& folder) { return folder + QStringLiteral("/.filling"); }

}  // namespace

FullDisk::FullDisk(const QString& folder) : m_folder(folder) {
    if (::mount("full", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") !=
        0) {
        m_problem = QStringLiteral("cannot mount tmpfs (needs root or CAP_SYS_ADMIN): %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk() {
    // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

// Does not look at m_mounted, so check isMounted() first: without the mount, the writes go to the
// file system underneath.
bool FullDisk::fill() {
    const int fd = ::open(QFile::encodeName(fillingOf(m_folder)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Page by page, then byte by byte: tmpfs hands out whole pages, so the
    // last of them takes small writes until it too is full.
    const QByteArray page(4096, 'x');
    bool full = false;
    for (qsizetype piece : {page.size(), qsizetype(1)}) {
        for (;;) {
            const ssize_t written = ::write(fd, page.constData(), size_t(piece));
            if (written < 0 && errno == EINTR) continue;
            if (written > 0) continue;
            // The byte-sized round overwrites the result of the page-sized one, so only ENOSPC on
            // a single byte counts as full.
            full = written < 0 && errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

// fill() has closed its descriptor by now, so unlinking frees the space at once.
void FullDisk::makeRoom() { ::unlink(QFile::encodeName(fillingOf(m_folder)).constData()); }

}  // namespace vantle::test
