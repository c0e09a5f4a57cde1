#pragma once

#include <QString>

namespace vantle::test {

// Absolute paths of this checkout, compiled into one object only: every other
// test object then compiles the same in any clone and the compiler cache
// serves it.
QString fixturesDir();
// The machines' /proc and /sys trees (fixtures/linux), no "/" at the end.
inline QString linuxFixturesDir() { return fixturesDir() + QStringLiteral("/linux"); }
QString programPath();
QString updateHelperPath();
// scripts/ of this checkout.
QString scriptsDir();
// tests/support/ of this checkout, and the duel peer the namespace test runs.
QString supportDir();
QString duelPeerPath();

}  // namespace vantle::test
