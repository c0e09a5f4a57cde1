#include "platform/own_file.h"

#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantle::platform {

namespace {

// Unbuffered, so a write the disk has no room for fails here, not in a flush
// nobody checks.
bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        // No progress without an error still means no room.
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

bool OwnFile::makeFolder(const QString& folder, mode_t mode) {
    if (!QDir().mkpath(folder)) return false;
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) return QFileInfo(folder).isDir();
    if (!S_ISDIR(status.st_mode)) return false;
    // Set on the folder itself: a link put there since cannot pass it on.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool set = (status.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0;
    ::close(fd);
    return set;
}

OwnFile::Written OwnFile::write(const QString& path, QByteArrayView bytes, mode_t mode, Sync sync) {
    const QFileInfo place(path);
    const QByteArray target = QFile::encodeName(path);
    // A file its owner made read-only stays: the rename would pass over that.
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return {systemError()};
    }
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(
            place.absolutePath() + QStringLiteral("/.") + place.fileName() +
            QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return {systemError()};
    }
    if (fd < 0) return {systemError()};
    QString problem;
    if (!writeAll(fd, bytes) || (sync == Sync::beforeRename && ::fsync(fd) != 0)) problem = systemError();
    // A file system that delays its writes may report them only here.
    if (::close(fd) != 0 && problem.isEmpty()) problem = systemError();
    // rename() replaces a link itself, and fails on a folder.
    if (problem.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0) problem = systemError();
    if (!problem.isEmpty()) ::unlink(temporary.constData());
    return {problem};
}

OwnFile::Written OwnFile::append(const QString& path, QByteArrayView bytes, mode_t mode) {
    const QByteArray target = QFile::encodeName(path);
    // Non-blocking: opening a FIFO nobody reads fails at once instead of waiting.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(target.constData(), kFlags);
    if (fd < 0 && errno == ENOENT) fd = ::open(target.constData(), kFlags | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
        // ELOOP: a link; ENXIO: a FIFO with no reader.
        if (errno == ELOOP || errno == ENXIO) return write(path, bytes, mode, Sync::no);
        return {systemError()};
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    QString problem;
    if (regular && !writeAll(fd, bytes)) problem = systemError();
    if (::close(fd) != 0 && problem.isEmpty()) problem = systemError();
    if (!regular) return write(path, bytes, mode, Sync::no);
    return {problem};
}

}  // namespace vantle::platform
