#pragma once

#include <QString>

#include <optional>

namespace vantle::platform {

// Where the running program lives, in place of the macOS application bundle:
// the installation prefix (the folder above "bin" when the program runs from
// a "bin" folder, else the program's own folder), the program file, and its
// data folder "share/vantle" under the prefix.
class MainBundle {
public:
    MainBundle() = delete;

    static QString bundlePath();
    // None without an application object.
    static std::optional<QString> executablePath();
    // None when the prefix has no data folder.
    static std::optional<QString> resourcesPath();
};

}  // namespace vantle::platform
