#pragma once

#include <QSet>
#include <QString>

namespace vantle {

// The desktop entries the system's package manager installed, from dpkg's
// file lists: those belong to it, not to the cleaner.
class PackageOwnership {
public:
    // Reads every "*.list" of `packageLists`; a missing folder owns nothing.
    static PackageOwnership read(const QString& packageLists);

    bool ownsEntry(const QString& entryPath) const;

    // The largest list holds a few megabytes; a path is never longer than this line.
    static constexpr qint64 kMaxListBytes = 256 << 20;
    static constexpr qsizetype kMaxLineBytes = 4096;

private:
    QSet<QString> m_entries;
};

}  // namespace vantle
