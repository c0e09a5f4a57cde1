#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vantle::test {

// A writable root folder for a reader: a copy of a fixture tree from
// tests/fixtures (or an empty one) whose files a test rewrites between passes.
class FixtureTree {
public:
    explicit FixtureTree(const QString& fixture = QString());
    QString root() const { return m_dir.path(); }
    void write(const QString& relative, const QByteArray& content);
    void remove(const QString& relative);

private:
    QTemporaryDir m_dir;
};

}  // namespace vantle::test
