#include "updater/tree_removal.h"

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

QByteArrayList namesIn(int folder) {
    QByteArrayList names;
    const int own = ::dup(folder);
    DIR* listing = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!listing) {
        if (own >= 0) ::close(own);
        return names;
    }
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
            ok = ok && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            ok = (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT) && ok;
            continue;
        }
        const int child = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            ok = false;
            continue;
        }
        ok = emptyFolder(child, depth + 1) && ok;
        ::close(child);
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
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    const bool emptied = emptyFolder(folder, 0);
    ::close(folder);
    return emptied && ::rmdir(name.constData()) == 0;
}

}  // namespace vantle
