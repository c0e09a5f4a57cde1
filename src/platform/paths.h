#pragma once

#include <QString>

namespace vantle::platform {

// The XDG folders that stand in for the macOS Library folders. Each is read
// from the environment at every call, so tests can point them at a temp home.
class Paths {
public:
    static QString home();
    static QString configHome();      // $XDG_CONFIG_HOME, default ~/.config
    static QString dataHome();        // $XDG_DATA_HOME, default ~/.local/share
    static QString stateHome();       // $XDG_STATE_HOME, default ~/.local/state
    static QString cacheHome();       // $XDG_CACHE_HOME, default ~/.cache
    static QString logsFolder();      // $XDG_STATE_HOME/Vantle
    static QString settingsFolder();  // $XDG_CONFIG_HOME/Vantle
    // The path with the home folder written as "~", for texts.
    static QString forDisplay(const QString& path);
};

}  // namespace vantle::platform
