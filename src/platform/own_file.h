#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace vantle::platform {

// A file the program writes for itself in a folder of its own (the Lab status
// file, the chat histories): written whole beside its place and renamed onto
// it, so a reader never sees half of it, and a link in its place is replaced,
// never written through. Nothing outside the program's own folders changes
// mode: a folder that is a link (a dotfiles manager's, say) is used as it is.
class OwnFile {
public:
    OwnFile() = delete;

    // Makes `folder` and the missing folders above it. A real folder gets
    // `mode`; a link to one keeps its target's. False when no folder is there.
    static bool makeFolder(const QString& folder, mode_t mode);
    // Whether the bytes must be on the disk before the file takes its place.
    // A file written again every few seconds need not wait for the disk: a
    // power cut can cost its latest version, which the next write restores.
    enum class Sync { beforeRename, no };

    // Replaces whatever is at `path` (a file, a link) by a regular file of
    // `bytes` with `mode` less the umask. A folder there stays, and so does
    // the old file when anything fails: false then, and nothing new is left.
    static bool write(const QString& path, QByteArrayView bytes, mode_t mode, Sync sync = Sync::beforeRename);
    // Adds `bytes` to the end of the regular file at `path`, made with `mode`
    // less the umask when there is none. A link, FIFO or device there is
    // replaced by a file of `bytes` alone, never written through nor waited
    // on. False, and the file as it was, when it cannot be opened otherwise
    // (no permission, a folder).
    static bool append(const QString& path, QByteArrayView bytes, mode_t mode);
};

}  // namespace vantle::platform
