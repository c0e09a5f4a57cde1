#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace vantle::platform {

// Figures as df gives them, which a user compares ours with: the blocks
// reserved for root are neither used nor available, so used and available
// fall short of the total by them.
struct VolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;       // free blocks, the reserved ones among them
    std::uint64_t availableBytes = 0;  // what an unprivileged user may still write
    QString name;                      // empty when the volume has no name of its own

    std::uint64_t usedBytes() const { return totalBytes > freeBytes ? totalBytes - freeBytes : 0; }
    // Used of what a user may fill (used + available), in whole percent rounded
    // up: 100 only when nothing is left to write; 0 for a volume of nothing.
    int usedPercent() const;
};

// Capacity and name of the volume that holds a folder (the home folder).
class HomeVolumeReader {
public:
    explicit HomeVolumeReader(const QString& root = "/");
    std::optional<VolumeSpace> read(const QString& folder);

    // The volume's name: its file-system label from /dev/disk/by-label, else the
    // last component of its mount point; empty for the root mount without a label.
    // Device paths and /dev/disk/by-label are looked up under `root`.
    static QString volumeName(std::string_view mountinfoText, const QString& folder, const QString& root);

private:
    QString m_root;
    dev_t m_namedDevice = 0;
    bool m_hasName = false;
    QString m_name;  // resolved once per device: mountinfo and labels rarely change
};

}  // namespace vantle::platform
