#pragma once

#include "support/build_paths.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantle::test {

// A file of tests/fixtures/chat, whole.
inline QByteArray chatFixture(const QString& name) {
    QFile file(fixturesDir() + "/chat/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vantle::test
