/*
 * Reads a folder tree into values that tests can compare or search. Both functions walk all
 * levels, hidden and system entries included, and read each file whole into memory.
 */
#include "support/folder_snapshot.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vantle::test {

namespace {

QByteArray contentsOf(const QFileInfo& entry) {
    // This test comes first because isDir() and open() would follow the link to its target.
    if (entry.isSymLink()) return "link:" + entry.symLinkTarget().toUtf8();
    if (entry.isDir()) return "folder";
    QFile file(entry.filePath());
    // Kept as an entry of its own, so a file that loses its read permission shows up as a
    // difference.
    if (!file.open(QIODevice::ReadOnly)) return "unreadable";
    return "file:" + file.readAll();
}

}  // namespace

FolderSnapshot snapshotOf(const QString& folder) {
    FolderSnapshot snapshot;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // Cutting off the folder's length leaves "/b/c" for "/tmp/a/b/c" under "/tmp/a", so
        // snapshots of different folders can be compared.
        snapshot.insert(entry.filePath().mid(folder.size()), contentsOf(entry));
    }
    return snapshot;
}

QStringList filesContaining(const QString& folder, const QByteArray& needle) {
    QStringList found;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.isSymLink()) continue;
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found.append(entry.filePath());
    }
    return found;
}

}  // namespace vantle::test
