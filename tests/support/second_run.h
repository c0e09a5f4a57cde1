#pragma once

namespace vantle::test {

// Persistence across a restart: the running test starts again in a new process
// of this test program that shares this process's settings folder.
//
//   if (test::isSecondRun()) { ...check what the first run stored...; return; }
//   ...store values...
//   EXPECT_EQ(test::runSecondRun(), 0);
//
// isSecondRun() must come before anything touches the shared user defaults.
bool isSecondRun();
// Flushes the user defaults, runs the current test again in a new process and
// returns that process's exit code (0 when the test ran and passed there).
int runSecondRun();

}  // namespace vantle::test
