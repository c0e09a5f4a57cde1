#include "support/fixture_tree.h"
#include "support/build_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vantle::test {

FixtureTree::FixtureTree(const QString& fixture) {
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
