#include "cleaner/package_ownership.h"

#include "platform/untrusted_file.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>

namespace vantle {

namespace {

bool isEntry(QByteArrayView line) { return line.endsWith(".desktop") && line.contains("/applications/"); }

}  // namespace

PackageOwnership PackageOwnership::read(const QString& packageLists) {
    PackageOwnership ownership;
    const QDir folder(packageLists);
    // The lists hold every file of every package, megabytes in all, and only a
    // few lines are entries: one line at a time. Read whole and split, each
    // scan held all of it at once on a pool thread, whose allocator kept the
    // memory afterwards.
    for (const QString& name : folder.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        platform::UntrustedFile::readLines(folder.filePath(name), kMaxListBytes, kMaxLineBytes,
                                           [&](QByteArrayView line) {
                                               if (isEntry(line)) ownership.m_entries.insert(QString::fromUtf8(line));
                                           });
    }
    return ownership;
}

bool PackageOwnership::ownsEntry(const QString& entryPath) const {
    if (m_entries.contains(entryPath)) return true;
    const QString resolved = QFileInfo(entryPath).canonicalFilePath();
    return !resolved.isEmpty() && m_entries.contains(resolved);
}

}  // namespace vantle
