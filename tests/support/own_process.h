#pragma once

#include <gtest/gtest.h>

namespace vantle::test {

// Whether the running test shares this process with other tests or with
// repeats of itself (false outside a test). Qt keeps the first connection to each bus for the whole
// process, so a test that stands up a bus of its own cannot share one.
bool sharesItsProcess();

// Runs the running test again in a child process of this program that runs it
// alone, and reports the child's failure here: as a fatal one, so the test's
// body never runs in this process.
void runInChildProcess();

}  // namespace vantle::test

// First thing in a test (or its fixture's SetUp) that needs a process of its
// own: in a shared process the test runs in a child and is skipped here.
#define VANTLE_RUN_IN_OWN_PROCESS()                        \
    do {                                                   \
        if (::vantle::test::sharesItsProcess()) {          \
            ::vantle::test::runInChildProcess();           \
            GTEST_SKIP() << "ran in a process of its own"; \
        }                                                  \
    } while (false)
