#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace vantle::platform {

// The one way the program makes its folders and replaces a file (its
// settings, the Lab status file, the chat histories, an export the user
// asked for): written whole beside its place, unbuffered, every byte's write
// checked, and only then renamed onto it, so a full disk leaves the old file
// whole and a reader never sees half of it. A link in its place is replaced,
// never written through. Nothing outside the program's own folders changes
// mode: a folder that is a link (a dotfiles manager's, say) is used as it is.
// Other users never get to write what it makes, whatever the umask.
class OwnFile {
public:
    OwnFile() = delete;

    // What a write came to: the file in its place, or why not ("No space left
    // on device").
    struct [[nodiscard]] Written {
        QString problem;
        bool ok() const { return problem.isEmpty(); }
        explicit operator bool() const { return ok(); }
    };

    // Makes `folder` and the missing folders above it, each with exactly
    // `mode` whatever the umask. A real folder there loses what `mode` does
    // not grant; a link to one keeps its target's. Refused (with why, for the user) when no folder
    // is there, or when the folder, or a link's target, belongs to another
    // user or others may write to it: they could have put anything in it.
    static Written makeFolder(const QString& folder, mode_t mode);
    // Makes only the missing folders on the way to `folder`, each with
    // exactly `mode`; one that is there (the system's /opt, the desktop's
    // autostart folder) is used as it is. Refused when no folder is there.
    static Written makeMissingFolders(const QString& folder, mode_t mode);
    // Whether a folder of ours that is there may be used, without making or
    // changing anything: refused as `makeFolder` refuses it; fine when
    // nothing is there yet.
    static Written checkFolder(const QString& folder);
    // Whether the bytes must be on the disk before the file takes its place.
    // A file written again every few seconds need not wait for the disk: a
    // power cut can cost its latest version, which the next write restores.
    enum class Sync { beforeRename, no };

    // Replaces whatever is at `path` (a file, a link) by a regular file of
    // `bytes` with exactly `mode` whatever the umask, never writable by others. A folder
    // there stays, so does a file its owner made read-only, and so does the
    // old file when anything fails; nothing new is left then. Nor on a kill:
    // the bytes have no name until they are whole, and a name a killed write
    // left beside `path` is removed by the next write of `path`.
    static Written write(const QString& path, QByteArrayView bytes, mode_t mode, Sync sync = Sync::beforeRename);
    // Adds `bytes` to the end of the regular file at `path`, made with
    // exactly `mode` when there is none, never writable by others (a file
    // there loses what `mode` does not grant). A link, FIFO or device there
    // is replaced by a file of `bytes` alone, never written through nor
    // waited on. The file as it was when it cannot be opened otherwise (no
    // permission, a folder).
    static Written append(const QString& path, QByteArrayView bytes, mode_t mode);
};

}  // namespace vantle::platform
