#pragma once

#include "support/build_paths.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantle::test {

// A file of tests/fixtures/chat, whole.
inline QByteArray chatFixture(const QString& name) { return readFile(fixturesDir() + "/chat/" + name); }

}  // namespace vantle::test
