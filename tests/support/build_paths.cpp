/*
 * Turns path macros from the build into strings; each must be a string literal, as QStringLiteral
 * builds its data at compile time.
 */
#include "support/build_paths.h"

namespace vantle::test {

QString fixturesDir() { return QStringLiteral(VANTLE_FIXTURES_DIR); }

QString programPath() { return QStringLiteral(VANTLE_BINARY); }

QString updateHelperPath() { return QStringLiteral(VANTLE_UPDATE_HELPER); }

QString scriptsDir() { return QStringLiteral(VANTLE_SCRIPTS_DIR); }

QString supportDir() { return QStringLiteral(VANTLE_SUPPORT_DIR); }

QString duelPeerPath() { return QStringLiteral(VANTLE_DUEL_PEER); }

}  // namespace vantle::test
