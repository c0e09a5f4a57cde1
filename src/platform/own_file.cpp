#include "platform/own_file.h"

#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vantle::platform {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
// A temporary name is ".NAME." and this many hex digits.
constexpr qsizetype kTemporaryDigits = 8;
// A name a live write holds is locked from its first moment but one: a
// name younger than this is left alone, whoever holds it.
constexpr time_t kYoungLeftoverSeconds = 2;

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

QByteArray temporaryName(const QByteArray& folder, const QByteArray& stem) {
    return folder + '/' + stem +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(kTemporaryDigits, '0');
}

bool isTemporaryName(QByteArrayView name, const QByteArray& stem) {
    if (name.size() != stem.size() + kTemporaryDigits || !name.startsWith(stem)) return false;
    for (const char c : name.sliced(stem.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Removes what killed writes of one file left beside it: ours, unlocked (its
// writer is gone: the kernel lets go of a dead process's locks) and not just made.
void sweepLeftovers(const QByteArray& folder, const QByteArray& stem) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, stem)) continue;
        struct stat status {};
        if (::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid() || now - status.st_ctime < kYoungLeftoverSeconds)
            continue;
        const Descriptor fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The bytes under a temporary name beside their place, its descriptor locked
// for as long as the write lives, so that no other write sweeps it away.
struct Temporary {
    Descriptor fd;
    QByteArray name;
};

// Unnamed until whole (O_TMPFILE): a kill before the name leaves nothing.
Temporary unnamed(const QByteArray& folder, mode_t mode) {
    Temporary file;
    file.fd = Descriptor(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.fd.valid()) ::flock(file.fd.get(), LOCK_EX);
    return file;
}

// Gives an unnamed file its temporary name; false where the system cannot
// (no /proc), which the caller takes as a file system without unnamed files.
bool name(Temporary& file, const QByteArray& folder, const QByteArray& stem) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.name = temporaryName(folder, stem);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.name.constData(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    file.name.clear();
    return false;
}

Temporary named(const QByteArray& folder, const QByteArray& stem, mode_t mode) {
    Temporary file;
    for (int attempt = 0; attempt < 16 && !file.fd.valid(); ++attempt) {
        file.name = temporaryName(folder, stem);
        file.fd = Descriptor(::open(file.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.fd.valid() && errno != EEXIST) break;
    }
    if (file.fd.valid()) ::flock(file.fd.get(), LOCK_EX);
    return file;
}

QString shown(const QString& folder) { return Paths::forDisplay(folder); }

// Whether a folder of ours, as `status` describes it, may be used.
QString refusal(const QString& folder, const struct stat& status) {
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(shown(folder)).arg(status.st_uid);
    if ((status.st_mode & kWritableByOthers) != 0)
        return QStringLiteral("other users can write to %1; make it yours alone (chmod 700) to use it")
            .arg(shown(folder));
    return {};
}

}  // namespace

OwnFile::Written OwnFile::makeMissingFolders(const QString& folder, mode_t mode) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing folders, topmost first.
    QStringList missing;
    for (QString at = clean;;) {
        struct stat status {};
        if (::lstat(QFile::encodeName(at).constData(), &status) == 0 || errno != ENOENT) break;
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at) break;
        at = up;
    }
    for (const QString& each : missing) {
        const QByteArray name = QFile::encodeName(each);
        if (::mkdir(name.constData(), mode) == 0) {
            // The umask may have taken bits away. Set on the folder itself: a
            // link put there since cannot pass it on.
            const Descriptor fd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.valid()) ::fchmod(fd.get(), mode);
        } else if (errno != EEXIST) {
            return {QStringLiteral("cannot create %1: %2").arg(shown(each), systemError())};
        }
    }
    struct stat status {};
    if (::stat(QFile::encodeName(clean).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {QStringLiteral("%1 is not a folder").arg(shown(clean))};
    return {};
}

OwnFile::Written OwnFile::makeFolder(const QString& folder, mode_t mode) {
    if (Written made = makeMissingFolders(folder, mode); !made) return made;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray path = QFile::encodeName(clean);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return {QStringLiteral("cannot use %1: %2").arg(shown(clean), systemError())};
    if (S_ISLNK(status.st_mode)) {
        if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return {QStringLiteral("%1 is a link to no folder").arg(shown(clean))};
        return {refusal(clean, status)};
    }
    if (!S_ISDIR(status.st_mode)) return {QStringLiteral("%1 is not a folder").arg(shown(clean))};
    if (QString problem = refusal(clean, status); !problem.isEmpty()) return {problem};
    // What the user took away (a folder made read-only) stays away.
    const mode_t kept = status.st_mode & 07777 & mode;
    if (kept == (status.st_mode & 07777)) return {};
    // Set on the folder itself, as above.
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || ::fchmod(fd.get(), kept) != 0)
        return {QStringLiteral("cannot make %1 private: %2").arg(shown(clean), systemError())};
    return {};
}

OwnFile::Written OwnFile::checkFolder(const QString& folder) {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) return {};
    if (!S_ISDIR(status.st_mode)) return {QStringLiteral("%1 is not a folder").arg(shown(folder))};
    return {refusal(folder, status)};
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
    const QByteArray folder = QFile::encodeName(place.absolutePath());
    const QByteArray stem = '.' + QFile::encodeName(place.fileName()) + '.';
    sweepLeftovers(folder, stem);
    mode &= ~kWritableByOthers;

    Temporary file = unnamed(folder, mode);
    const bool wasUnnamed = file.fd.valid();
    if (!wasUnnamed) file = named(folder, stem, mode);
    if (!file.fd.valid()) return {systemError()};
    // The mode exactly: the umask may have taken the owner's own bits.
    const auto fill = [&](int fd) {
        return ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && (sync == Sync::no || ::fsync(fd) == 0);
    };
    QString problem;
    if (!fill(file.fd.get())) problem = systemError();
    if (problem.isEmpty() && wasUnnamed && !name(file, folder, stem)) {
        // No /proc to name it through: written again under a name from the start.
        file = named(folder, stem, mode);
        if (!file.fd.valid()) return {systemError()};
        if (!fill(file.fd.get())) problem = systemError();
    }
    // The lock lives on in a copy of the descriptor until the rename: closing
    // is where a file system that delays its writes may report them.
    const Descriptor lock(::dup(file.fd.get()));
    if (!file.fd.close() && problem.isEmpty()) problem = systemError();
    // rename() replaces a link itself, and fails on a folder.
    if (problem.isEmpty() && ::rename(file.name.constData(), target.constData()) != 0) problem = systemError();
    if (!problem.isEmpty() && !file.name.isEmpty()) ::unlink(file.name.constData());
    return {problem};
}

OwnFile::Written OwnFile::append(const QString& path, QByteArrayView bytes, mode_t mode) {
    const QByteArray target = QFile::encodeName(path);
    mode &= ~kWritableByOthers;
    // Non-blocking: opening a FIFO nobody reads fails at once instead of waiting.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor fd(::open(target.constData(), kFlags));
    if (!fd.valid() && errno == ENOENT) {
        fd = Descriptor(::open(target.constData(), kFlags | O_CREAT | O_EXCL, mode));
        // Exactly, as for a replaced file.
        if (fd.valid()) ::fchmod(fd.get(), mode);
    }
    if (!fd.valid()) {
        // ELOOP: a link; ENXIO: a FIFO with no reader.
        if (errno == ELOOP || errno == ENXIO) return write(path, bytes, mode, Sync::no);
        return {systemError()};
    }
    struct stat status {};
    const bool regular = ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode);
    QString problem;
    // A file an older version left open to others is closed to them first.
    const mode_t granted = (status.st_mode & 07777) & (mode | S_IRWXU);
    if (regular && granted != (status.st_mode & 07777) && ::fchmod(fd.get(), granted) != 0) problem = systemError();
    if (regular && problem.isEmpty() && !writeAll(fd.get(), bytes)) problem = systemError();
    if (!fd.close() && problem.isEmpty()) problem = systemError();
    if (!regular) return write(path, bytes, mode, Sync::no);
    return {problem};
}

}  // namespace vantle::platform
