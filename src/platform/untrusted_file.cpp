/*
 * Reads regular files under a cap on their size and reports each failure as a kind of error. All
 * three ways of reading start with openRegular(), which yields either an open descriptor or the
 * reason there is none. The size found there is only a first check, and the cap is applied again
 * to the bytes that really arrive. readLines() is built on readPieces(), and both hand data over
 * as it comes, so callbacks may have run before a failure is returned.
 */
#include "platform/untrusted_file.h"

#include "platform/descriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle::platform {

namespace {

using Contents = UntrustedFile::Contents;
using Error = UntrustedFile::Error;

Contents failed(Error error, int systemError = 0) { return {{}, error, systemError}; }

// Either fd is valid and size holds, or fd is invalid and failure says why; callers must test fd
// first.
struct Opened {
    Descriptor fd;
    qint64 size = 0;
    Contents failure;
};

Opened openRegular(const QString& path, UntrustedFile::Links links) {
    const QByteArray name = QFile::encodeName(path);
    const bool follow = links == UntrustedFile::Links::follow;
    struct stat info {};
    // Looked at before opening: opening some devices already does something.
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0) {
        const int error = errno;
        return {Descriptor(), 0,
                error == ENOENT || error == ENOTDIR ? failed(Error::absent) : failed(Error::unreadable, error)};
    }
    if (S_ISLNK(info.st_mode)) return {Descriptor(), 0, failed(Error::isLink)};
    if (!S_ISREG(info.st_mode)) return {Descriptor(), 0, failed(Error::notRegular)};

    // O_NONBLOCK keeps open from waiting on a FIFO that took the file's place since the check,
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_NOFOLLOW refuses a link
    // put there meanwhile.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    Descriptor fd;
    do {
        fd = Descriptor(::open(name.constData(), flags));
    } while (!fd.valid() && errno == EINTR);
    if (!fd.valid()) {
        const int error = errno;
        if (error == ELOOP && !follow) return {Descriptor(), 0, failed(Error::isLink)};
        return {Descriptor(), 0, failed(error == ENOENT ? Error::absent : Error::unreadable, error)};
    }
    // The path may name something else by now: what counts is what was opened.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {Descriptor(), 0, failed(Error::notRegular)};
    return {std::move(fd), qint64(info.st_size), {}};
}

// One read, retried when a signal cut it short; -1 with errno on failure.
ssize_t readSome(int fd, char* into, size_t room) {
    ssize_t got = -1;
    do {
        got = ::read(fd, into, room);
    } while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

// The caller passes the cap it read with, since the text quotes it. Units are rounded down: 65536
// gives 64 KB, and 1572864 gives 1 MB.
QString UntrustedFile::Contents::problem(qint64 maxBytes) const {
    switch (error) {
    case Error::none: return {};
    case Error::absent: return QStringLiteral("does not exist");
    case Error::isLink: return QStringLiteral("is a link");
    case Error::notRegular: return QStringLiteral("is not a regular file");
    case Error::tooLarge:
        return maxBytes >= 1024 * 1024 ? QStringLiteral("is larger than %1 MB").arg(maxBytes / (1024 * 1024))
                                       : QStringLiteral("is larger than %1 KB").arg(maxBytes / 1024);
    case Error::unreadable:
        return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(systemError)));
    }
    return {};
}

UntrustedFile::Contents UntrustedFile::read(const QString& path, qint64 maxBytes, Links links) {
    const Opened opened = openRegular(path, links);
    if (!opened.fd.valid()) return opened.failure;
    const Descriptor& fd = opened.fd;
    if (opened.size > maxBytes) return failed(Error::tooLarge);

    // The size may grow while we read: one byte past the cap tells.
    QByteArray bytes(qsizetype(opened.size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) return failed(Error::tooLarge);
            // One byte above the cap is enough to prove excess. Since filled is at most maxBytes
            // here, the buffer really grows, and read is not asked for 0 bytes, which would look
            // like the end of the file. A file reported as empty goes from 1 byte to 4098, if the
            // cap allows.
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(bytes.size()) * 2 + 4096)));
        }
        const ssize_t got = readSome(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) return failed(Error::unreadable, errno);
        if (got == 0) break;
        filled += got;
    }
    if (filled > maxBytes) return failed(Error::tooLarge);
    bytes.truncate(filled);
    return {bytes, Error::none, 0};
}

UntrustedFile::Contents UntrustedFile::readPieces(const QString& path, qint64 maxBytes,
                                                  const std::function<void(QByteArrayView)>& piece, Links links) {
    const Opened opened = openRegular(path, links);
    if (!opened.fd.valid()) return opened.failure;
    const Descriptor& fd = opened.fd;
    if (opened.size > maxBytes) return failed(Error::tooLarge);

    char chunk[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const ssize_t got = readSome(fd.get(), chunk, sizeof chunk);
        if (got < 0) return failed(Error::unreadable, errno);
        if (got == 0) return {};
        total += got;
        // Checked before the hand-over, so the chunk that crosses the cap is not delivered, though
        // earlier ones were.
        if (total > maxBytes) return failed(Error::tooLarge);
        // The view points into chunk, which the next read overwrites: the callback must copy what
        // it wants to keep.
        piece(QByteArrayView(chunk, got));
    }
}

UntrustedFile::Contents UntrustedFile::readLines(const QString& path, qint64 maxBytes, qsizetype maxLineBytes,
                                                 const std::function<void(QByteArrayView)>& line, Links links) {
    QByteArray pending;
    const auto handOverLongLines = [&] {
        // maxLineBytes must be above 0, or pending would not shrink. With 4, abcdefghij is handed
        // over as abcd and efgh here and as ij at its newline; a line of exactly 4 bytes stays
        // whole.
        while (pending.size() > maxLineBytes) {
            line(QByteArrayView(pending).first(maxLineBytes));
            pending.remove(0, maxLineBytes);
        }
    };
    const Contents read = readPieces(
        path, maxBytes,
        [&](QByteArrayView rest) {
            for (qsizetype newline = rest.indexOf('\n'); newline >= 0; newline = rest.indexOf('\n')) {
                pending.append(rest.first(newline));
                handOverLongLines();
                line(pending);
                pending.clear();
                rest = rest.sliced(newline + 1);
            }
            // The text after the last newline waits here for the next chunk, so a line that spans
            // two reads is joined again.
            pending.append(rest);
            handOverLongLines();
        },
        links);
    if (!read.ok()) return read;
    // A last line without a newline still counts. After a final newline pending is empty, so no
    // extra empty line is reported.
    if (!pending.isEmpty()) line(pending);
    return {};
}

}  // namespace vantle::platform
