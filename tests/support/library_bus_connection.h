#pragma once

namespace vantle::test {

// libsecret's GDBus connection to the session bus raises SIGTERM in this
// process when that bus goes away, as it does at the end of every test with
// a keyring of its own: called before the bus stops, it no longer does.
void keepProcessWhenSessionBusCloses();

}  // namespace vantle::test
