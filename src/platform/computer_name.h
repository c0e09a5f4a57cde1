#pragma once

#include <QString>

namespace vantle::platform {

// The computer's name as the desktop shows it to people: systemd-hostnamed's
// pretty host name, else the kernel's host name; empty when neither is set.
class ComputerName {
public:
    ComputerName() = delete;

    // Asks hostnamed on the system bus (at most `timeoutMs`), then the kernel.
    static QString current(int timeoutMs = 500);
};

}  // namespace vantle::platform
