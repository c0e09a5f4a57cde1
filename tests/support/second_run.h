#pragma once

#include "support/defaults_sandbox.h"
#include "support/fresh_settings.h"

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

// A fixture for such a test among others in one process: the first run starts
// from empty user defaults and leaves them and the settings stores fresh; the
// second run reads the first run's as they were left.
class AcrossRestart : public DefaultsSandbox {
protected:
    void SetUp() override {
        if (!isSecondRun()) DefaultsSandbox::SetUp();
    }
    void TearDown() override {
        if (isSecondRun()) return;
        restoreFreshSettings();
        DefaultsSandbox::TearDown();
    }
};

}  // namespace vantle::test
