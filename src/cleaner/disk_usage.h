#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

namespace vantle {

// Bytes on disk of a file or folder, summed here as `du -sk` would: every
// entry's allocated blocks once (hard links once), symbolic links never
// followed, other file systems included.
class DiskUsage {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{4000};

    // The sum; when part of the tree cannot be read, the time runs out or
    // `cancelled` turns true, the item's own size attribute instead.
    static qint64 sizeOfItem(const QString& path, std::chrono::milliseconds limit = kTimeLimit,
                             const std::atomic<bool>* cancelled = nullptr);
    // The sum, nothing in the cases above.
    static std::optional<qint64> allocatedBytes(const QString& path, std::chrono::milliseconds limit,
                                                const std::atomic<bool>* cancelled = nullptr);
    // The item's own size attribute (for a folder, the folder entry's), 0 when unreadable.
    static qint64 fileSizeAttribute(const QString& path);
};

}  // namespace vantle
