/*
 * Adds up the blocks a file or a folder tree occupies, opening each subfolder relative to its
 * parent's descriptor. allocatedBytes counts the item itself, then hands a folder to Walk, which
 * goes down recursively with one total, one set of seen links and one failure flag for all levels.
 * A failure at any depth discards the partial sum, and sizeOfItem then falls back to the item's
 * own size attribute.
 */
#include "cleaner/disk_usage.h"

#include "platform/descriptor.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>

namespace vantle {
namespace {

using Clock = std::chrono::steady_clock;

class Walk {
public:
    Walk(Clock::time_point deadline, const std::atomic<bool>* cancelled)
        : m_deadline(deadline), m_cancelled(cancelled) {}

    qint64 total = 0;
    bool failed = false;

    // Only non-folders with several links enter the set, keyed by device and inode; a folder's
    // link count can come from its subfolders. Blocks are units of 512 bytes, so 8 of them add
    // 4096.
    void count(const struct stat& st) {
        if (st.st_nlink > 1 && !S_ISDIR(st.st_mode) && !m_seen.emplace(st.st_dev, st.st_ino).second) return;
        total += qint64(st.st_blocks) * 512;
    }

    void folder(platform::Descriptor fd) {
        DIR* dir = fdopendir(fd.get());
        if (!dir) {
            failed = true;
            return;
        }
        fd.release();  // closedir closes it
        while (!failed) {
            // readdir returns null both at the end and on an error; only errno tells them apart,
            // so it is cleared first.
            errno = 0;
            const dirent* entry = readdir(dir);
            if (!entry) {
                if (errno != 0) failed = true;
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            if (outOfTime()) break;
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                failed = true;
                break;
            }
            count(st);
            if (!S_ISDIR(st.st_mode)) continue;
            // With O_NOFOLLOW the open fails if the folder was replaced by a link after fstatat
            // looked at it.
            platform::Descriptor child(openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.valid()) {
                failed = true;
                break;
            }
            folder(std::move(child));
        }
        closedir(dir);
    }

private:
    // Looks at the flag and the clock on every 256th entry, counted across all folders, which
    // keeps the cost per entry low. Stopping sets `failed`, so the loops of the parent folders end
    // too.
    bool outOfTime() {
        if ((++m_steps & 255) != 0) return false;
        if ((m_cancelled && m_cancelled->load(std::memory_order_relaxed)) || Clock::now() > m_deadline) failed = true;
        return failed;
    }

    Clock::time_point m_deadline;
    const std::atomic<bool>* m_cancelled;
    unsigned m_steps = 0;
    std::set<std::pair<dev_t, ino_t>> m_seen;
};

}  // namespace

std::optional<qint64> DiskUsage::allocatedBytes(const QString& path, std::chrono::milliseconds limit,
                                                const std::atomic<bool>* cancelled) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (lstat(native.constData(), &st) != 0) return std::nullopt;
    Walk walk(Clock::now() + limit, cancelled);
    walk.count(st);
    if (S_ISDIR(st.st_mode)) {
        platform::Descriptor fd(open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid()) return std::nullopt;
        walk.folder(std::move(fd));
    }
    if (walk.failed) return std::nullopt;
    return walk.total;
}

qint64 DiskUsage::sizeOfItem(const QString& path, std::chrono::milliseconds limit, const std::atomic<bool>* cancelled) {
    if (const auto bytes = allocatedBytes(path, limit, cancelled)) return *bytes;
    return fileSizeAttribute(path);
}

qint64 DiskUsage::fileSizeAttribute(const QString& path) {
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return qint64(st.st_size);
}

}  // namespace vantle
