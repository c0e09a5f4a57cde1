#pragma once

#include <QString>

namespace vantle::platform {

// The computer's name as the user sees it: the pretty host name systemd's
// hostnamed keeps (org.freedesktop.hostname1 on the system bus), else the
// kernel's host name.
class HostName {
public:
    HostName() = delete;

    // Asks hostnamed (at most about a second); empty when neither is known.
    static QString userVisible();
    // The pretty name when it holds more than blanks, else the kernel's.
    static QString choose(const QString& pretty, const QString& kernel);
};

}  // namespace vantle::platform
