#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace vantle::platform {

// A file in a place the user or another program controls (the home folder,
// an applications folder, the runtime folder, the package lists): it may be
// a FIFO nobody writes, a device, a link, or far larger than anything it
// should hold. Only a regular file is read, opened so that opening cannot
// wait on a writer nor make it our terminal, and never past a cap.
// A stalled network mount can still hold the calling thread: such reads
// belong on a worker whose owner does not wait for it without limit.
class UntrustedFile {
public:
    UntrustedFile() = delete;

    enum class Links { follow, refuse };
    enum class Error {
        none,
        absent,      // nothing there (or a link to nothing)
        isLink,      // a link where `Links::refuse` asked for none
        notRegular,  // a folder, FIFO, socket or device
        tooLarge,    // more than the cap
        unreadable,  // the system refused: see `systemError`
    };

    struct Contents {
        QByteArray bytes;  // empty unless `error` is none
        Error error = Error::none;
        int systemError = 0;  // errno behind `unreadable`
        bool ok() const { return error == Error::none; }
        // Why the file was not read, as the end of a sentence about it
        // ("is not a regular file"); empty when it was.
        QString problem(qint64 maxBytes) const;
    };

    // The whole file, when it is a regular file of at most `maxBytes`.
    static Contents read(const QString& path, qint64 maxBytes, Links links = Links::follow);

    // Hands the file to `piece` as it is read, for a file that is used as it
    // passes (hashed) and never held whole. Stops with `tooLarge` after
    // `maxBytes` in all, with the pieces before that already handed over.
    static Contents readPieces(const QString& path, qint64 maxBytes, const std::function<void(QByteArrayView)>& piece,
                               Links links = Links::follow);

    // Hands each line (without its newline) to `line`, for long files held
    // one line at a time. A line longer than `maxLineBytes` arrives in
    // pieces. Stops with `tooLarge` after `maxBytes` in all, with the lines
    // before that already handed over.
    static Contents readLines(const QString& path, qint64 maxBytes, qsizetype maxLineBytes,
                              const std::function<void(QByteArrayView)>& line, Links links = Links::follow);
};

}  // namespace vantle::platform
