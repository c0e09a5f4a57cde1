#pragma once

#include <QString>

namespace vantle {

// The login item, and where the running program lives. Main thread.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    // Registers or removes the program's login item. True when that worked;
    // then the choice is also stored under "kelvas.launchAtLogin". A refusal
    // (removing an item that is not there among others) stores nothing.
    static bool setLaunchAtLogin(bool enabled);
    // Why the program at `programPath` cannot be a login item; empty when it can.
    static QString refusalText(const QString& programPath);
    // Whether the login item is there now, whatever was stored.
    static bool isEnabled();
    // The running program's real path, symbolic links resolved.
    static QString programPath();
};

}  // namespace vantle
