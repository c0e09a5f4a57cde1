/*
 * Deletes what a path names: a file or link with one unlink, a folder by emptying it depth first
 * and then removing it. The walk works relative to open folder descriptors, so renaming a parent
 * folder meanwhile does not redirect it. A failed entry makes the result false but does not stop
 * the walk.
 */
#include "updater/tree_removal.h"

#include "platform/descriptor.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle {
namespace {

// Deeper than any bundle; past it the removal gives up rather than run out of descriptors.
constexpr int kMaxDepth = 128;

// Collects the names before anything is deleted, since readdir may or may not report entries of a
// folder that changes meanwhile. The stream gets a duplicate, so closing it leaves `folder` open
// for the caller. A folder that cannot be listed gives no names; removing it then fails if it
// still holds something.
QByteArrayList namesIn(int folder) {
    QByteArrayList names;
    platform::Descriptor own(::dup(folder));
    DIR* listing = own.valid() ? ::fdopendir(own.get()) : nullptr;
    if (!listing) return names;
    own.release();  // closedir closes it
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names << name;
    }
    ::closedir(listing);
    return names;
}

bool emptyFolder(int folder, int depth) {
    if (depth > kMaxDepth) return false;
    bool ok = true;
    for (const QByteArray& name : namesIn(folder)) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished after the listing counts as removed.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            ok = (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT) && ok;
            continue;
        }
        platform::Descriptor child(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child.valid()) {
            ok = false;
            continue;
        }
        // The call stands before `&& ok`; the other way round, an earlier failure would skip it.
        ok = emptyFolder(child.get(), depth + 1) && ok;
        child.close();
        ok = ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && ok;
    }
    return ok;
}

}  // namespace

bool TreeRemoval::remove(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return ::unlink(name.constData()) == 0 || errno == ENOENT;
    platform::Descriptor folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return false;
    const bool emptied = emptyFolder(folder.get(), 0);
    folder.close();
    return emptied && ::rmdir(name.constData()) == 0;
}

}  // namespace vantle
