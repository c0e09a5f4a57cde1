#pragma once

#include <QString>

namespace vantle::platform {

// The desktop's Trash (freedesktop): `QFile::moveToTrash`, except that a move
// that fails takes back the Trash folders it made. (For a link, Qt picks the
// Trash of the file system the link leads to; the move then fails across
// file systems and left a new ".Trash-<uid>" there.)
class Trash {
public:
    Trash() = delete;

    struct Outcome {
        bool moved = false;
        QString error;  // why it did not move
    };
    static Outcome moveItem(const QString& path);
};

}  // namespace vantle::platform
