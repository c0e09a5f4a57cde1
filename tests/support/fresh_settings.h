#pragma once

namespace vantle::test {

// The shared settings stores as a fresh installation has them, for a fixture's
// TearDown: they outlive the test, and the next test in the process starts
// from what it left.
void restoreFreshSettings();

}  // namespace vantle::test
