#pragma once

#include <QOperatingSystemVersion>

namespace vantle {

// Whether the program runs on macOS 26 or later, where the SMC is off limits.
// Never on Linux; tests stand in for such a system with the setter.
class VantlePlatform {
public:
    VantlePlatform() = delete;

    static bool isMacOS26OrLater();
    // The rule itself: a macOS whose major version is above 25.
    static bool isMacOS26OrLater(const QOperatingSystemVersion& os);
    static void setIsMacOS26OrLater(bool value);
};

}  // namespace vantle
