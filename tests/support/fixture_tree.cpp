#include "support/fixture_tree.h"
#include "support/build_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vantle::test {

namespace {

// The trees these stand in for (/proc, /sys) live in memory, and so do they
// where the machine has a tmpfs: a table of thousands of processes is made
// there in a third of the time it takes on a busy disk.
QString folderTemplate() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString parent = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/vantle-fixture-XXXXXX");
}

}  // namespace

FixtureTree::FixtureTree(const QString& fixture) : m_dir(folderTemplate()) {
    if (fixture.isEmpty()) return;
    const QString source = fixturesDir() + "/" + fixture;
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = m_dir.path() + "/" + QDir(source).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

void FixtureTree::write(const QString& relative, const QByteArray& content) {
    const QString path = m_dir.path() + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
}

void FixtureTree::remove(const QString& relative) {
    const QString path = m_dir.path() + "/" + relative;
    if (QFileInfo(path).isDir()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

}  // namespace vantle::test
