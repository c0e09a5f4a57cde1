#include "updater/staged_tree.h"

#include "platform/descriptor.h"
#include "platform/system_error.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace vantle {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Whether what `fd` opened may be copied as the owner's alone.
QString refusal(int fd, const QString& relative, uid_t owner) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return QStringLiteral("cannot read %1: %2").arg(relative, platform::systemError());
    if (status.st_uid != owner)
        return QStringLiteral("%1 belongs to uid %2, not to the user who asked (uid %3)")
            .arg(relative)
            .arg(status.st_uid)
            .arg(owner);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return QStringLiteral("other users can write to %1").arg(relative);
    return {};
}

// Checks the folder open at `fd` and everything in it.
QString checkFolder(platform::Descriptor fd, const QString& relative, uid_t owner, int depth) {
    QString problem = refusal(fd.get(), relative, owner);
    if (!problem.isEmpty()) return problem;
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) return QStringLiteral("cannot read %1: %2").arg(relative, platform::systemError());
    // The folder stream closes it from now on.
    fd.release();
    while (problem.isEmpty()) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QString child = relative + u'/' + QFile::decodeName(name);
        struct stat status {};
        if (::fstatat(::dirfd(dir), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            problem = QStringLiteral("cannot read %1: %2").arg(child, platform::systemError());
            break;
        }
        // Links and special files are the copy's to refuse; nothing is read through them here.
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) continue;
        if (S_ISDIR(status.st_mode) && depth >= StagedTree::kMaxDepth) {
            problem = QStringLiteral("%1 is nested too deep").arg(child);
            break;
        }
        platform::Descriptor childFd(
            ::openat(::dirfd(dir), name.constData(), kOpenFlags | (S_ISDIR(status.st_mode) ? O_DIRECTORY : 0)));
        if (!childFd.valid()) {
            problem = QStringLiteral("cannot read %1: %2").arg(child, platform::systemError());
        } else if (S_ISDIR(status.st_mode)) {
            problem = checkFolder(std::move(childFd), child, owner, depth + 1);
        } else {
            problem = refusal(childFd.get(), child, owner);
        }
    }
    ::closedir(dir);
    return problem;
}

}  // namespace

StagedTree::StagedTree(const QString& path, uid_t owner) {
    m_fd = platform::Descriptor(::open(QFile::encodeName(path).constData(), kOpenFlags | O_DIRECTORY));
    if (!m_fd.valid()) {
        m_problem = QStringLiteral("cannot open the staged update %1: %2").arg(path, platform::systemError());
        return;
    }
    // A second descriptor for the walk: the held one keeps its place.
    platform::Descriptor walk(::dup(m_fd.get()));
    if (!walk.valid()) {
        m_problem = QStringLiteral("cannot read the staged update: ") + platform::systemError();
        return;
    }
    const QString problem = checkFolder(std::move(walk), QStringLiteral("the staged update"), owner, 0);
    if (!problem.isEmpty()) m_problem = problem;
}

QString StagedTree::heldPath() const {
    // The link of the held descriptor, and "." behind it: the folder itself, not a link to it.
    return QStringLiteral("/proc/self/fd/%1/.").arg(m_fd.get());
}

}  // namespace vantle
