#pragma once

#include "support/fixture_tree.h"

#include <QByteArray>
#include <QString>

namespace vantle::test {

// A /proc of made-up processes for the Lab's scans: each added process gets a
// stat file whose name is `comm` (the kernel's 15-byte cut is the caller's to
// make) and, when given, a command line.
class ProcessTableFixture {
public:
    void add(int pid, const QByteArray& comm, const QByteArray& cmdline = QByteArray()) {
        const QString folder = QStringLiteral("proc/%1/").arg(pid);
        QByteArray stat = QByteArray::number(pid) + " (" + comm + ") S";
        for (int field = 4; field <= 24; ++field) stat += " 1";
        tree.write(folder + "stat", stat + "\n");
        if (!cmdline.isEmpty()) tree.write(folder + "cmdline", cmdline);
    }
    void remove(int pid) { tree.remove(QStringLiteral("proc/%1").arg(pid)); }
    QString root() const { return tree.root(); }

    FixtureTree tree;
};

}  // namespace vantle::test
