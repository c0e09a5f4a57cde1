#include "support/build_paths.h"

namespace vantle::test {

QString fixturesDir() { return QStringLiteral(VANTLE_FIXTURES_DIR); }

QString programPath() { return QStringLiteral(VANTLE_BINARY); }

}  // namespace vantle::test
