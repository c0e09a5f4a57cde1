#include "cleaner/package_ownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantle {

PackageOwnership PackageOwnership::read(const QString& packageLists) {
    PackageOwnership ownership;
    const QDir folder(packageLists);
    for (const QString& name : folder.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = file.readAll();
        for (const QByteArray& line : text.split('\n')) {
            // Only entries matter; the lists hold every file of every package.
            if (line.endsWith(".desktop") && line.contains("/applications/")) {
                ownership.m_entries.insert(QString::fromUtf8(line));
            }
        }
    }
    return ownership;
}

bool PackageOwnership::ownsEntry(const QString& entryPath) const {
    if (m_entries.contains(entryPath)) return true;
    const QString resolved = QFileInfo(entryPath).canonicalFilePath();
    return !resolved.isEmpty() && m_entries.contains(resolved);
}

}  // namespace vantle
