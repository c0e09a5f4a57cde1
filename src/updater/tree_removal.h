#pragma once

#include <QString>

namespace vantle {

// Removes a file, a link or a folder tree without ever following a link: a
// link is removed itself, never what it points at, at every level.
class TreeRemoval {
public:
    TreeRemoval() = delete;

    // True when nothing is left at `path` (also when nothing was there).
    static bool remove(const QString& path);
};

}  // namespace vantle
