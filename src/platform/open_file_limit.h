#pragma once

namespace vantle::platform {

// Raises the soft limit on open files to the hard one: a machine with
// thousands of disks or zones would otherwise leave the program none to open
// (GLib's wakeup pipe at start, the settings file). The program polls and
// never uses select(), so descriptors past 1,024 are safe. False when the
// limit could not be read or raised.
bool raiseOpenFileLimit();

}  // namespace vantle::platform
