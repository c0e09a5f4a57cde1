/*
 * Reads small kernel text files over and over through one descriptor and one buffer, and cuts the
 * text into lines, fields and numbers. A read first goes through ensureOpen(), which opens the
 * file if needed and settles whether its descriptor may stay open; it then fills the buffer from
 * offset 0 and closes a descriptor that has no place. Files of a group share one count of free
 * places: opening takes one and close() gives it back. The returned views point into the buffer,
 * and the text helpers move a caller's view forward without copying.
 */
#include "platform/proc_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vantle::platform {

ProcFile::ProcFile(QString path) : m_path(std::move(path)) { m_buffer.resize(4096); }

ProcFile::ProcFile(QString path, std::shared_ptr<OpenPlaces> places)
    : m_path(std::move(path)), m_places(std::move(places)) {
    m_buffer.resize(4096);
}

ProcFile::~ProcFile() { close(); }

ProcFile::ProcFile(ProcFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_fd(std::move(other.m_fd)),
      m_plainFile(other.m_plainFile),
      m_places(std::move(other.m_places)),
      m_keptOpen(other.m_keptOpen),
      m_missingUntil(other.m_missingUntil),
      m_buffer(std::move(other.m_buffer)) {
    // The place in the group moved along with the descriptor; the source must not count it as its
    // own.
    other.m_keptOpen = false;
}

void ProcFile::close() {
    m_fd.close();
    // Its place goes to the next file of the group that opens.
    if (m_keptOpen && m_places) ++m_places->free;
    m_keptOpen = false;
}

bool ProcFile::ensureOpen() {
    if (m_fd.valid() && m_plainFile) {
        // An open descriptor keeps a deleted or renamed-over file alive; let it go.
        struct stat st {};
        // A link count of 0 covers both cases, as renaming another file over this one unlinks it.
        // The code below then opens whatever the path names now.
        if (::fstat(m_fd.get(), &st) != 0 || st.st_nlink == 0) close();
    }
    if (!m_fd.valid()) {
        if (m_missingUntil && Clock::now() < *m_missingUntil) return false;
        m_fd = Descriptor(::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC));
        if (!m_fd.valid()) {
            // errno is tested first because the statfs calls in isKernelPath() overwrite it. Other
            // failures, such as a refused permission, set no delay and are tried again on the next
            // read.
            const bool missing = errno == ENOENT && isKernelPath(m_path);
            m_missingUntil = missing ? std::optional(Clock::now() + kMissingRecheck) : std::nullopt;
            return false;
        }
        m_missingUntil.reset();
        // With no place free the file still opens, but read() and readAttribute() close it again
        // once they have the text.
        m_keptOpen = !m_places || m_places->free > 0;
        if (m_keptOpen && m_places) --m_places->free;
        // proc and sysfs report a vanished entry through read errors, so they need no check.
        struct statfs fs {};
        // When fstatfs fails the file counts as plain, which costs one fstat per read but never
        // misses a replacement.
        m_plainFile = ::fstatfs(m_fd.get(), &fs) != 0 || (fs.f_type != PROC_SUPER_MAGIC && fs.f_type != SYSFS_MAGIC);
    }
    return true;
}

bool ProcFile::isKernelPath(const QString& path) {
    QByteArray folder = path.toLocal8Bit();
    struct statfs fs {};
    for (;;) {
        const qsizetype slash = folder.lastIndexOf('/');
        if (slash < 0) return false;
        // Cuts the last component off each round until a folder exists: /sys/a/b is tried as
        // /sys/a, then /sys. The minimum length of 1 keeps the root's own slash, so /a becomes /
        // and not an empty path.
        folder.truncate(std::max<qsizetype>(slash, 1));
        if (::statfs(folder.constData(), &fs) == 0) return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
        if (errno != ENOENT || folder == "/") return false;
    }
}

std::string_view ProcFile::read() {
    if (!ensureOpen()) return {};
    size_t filled = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd.get(), m_buffer.data() + filled, m_buffer.size() - filled,
                                  static_cast<off_t>(filled));
        if (n < 0) {
            if (errno == EINTR) continue;
            // The file may have gone (a hot-unplugged device); reopen next time.
            close();
            return {};
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
        // The buffer must never be full at the next pread: a request for 0 bytes returns 0 and
        // would pass for the end of the file. A plain file of 5000 bytes fills 4096, doubles the
        // buffer to 8192, adds 904 and then reads 0.
        if (filled == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
    }
    // Closing leaves the buffer alone, so the returned view stays good.
    if (!m_keptOpen) close();
    return {m_buffer.data(), filled};
}

std::string_view ProcFile::readAttribute() {
    if (!ensureOpen()) return {};
    for (;;) {
        const ssize_t n = ::pread(m_fd.get(), m_buffer.data(), m_buffer.size(), 0);
        if (n >= 0) {
            if (!m_keptOpen) close();
            return {m_buffer.data(), static_cast<size_t>(n)};
        }
        if (errno == EINTR) continue;
        close();
        return {};
    }
}

namespace text {

std::string_view nextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Empty lines come back as empty views, so a caller has to loop until `rest` is empty, not
    // until a line is: "a\n\nb" gives "a", "" and "b".
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

namespace {
void skipBlanks(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    rest.remove_prefix(i);
}
}  // namespace

bool parseUnsigned(std::string_view& rest, unsigned long long& value) {
    skipBlanks(rest);
    // No sign is accepted, and a number too large for the type fails as well. On failure `value`
    // is unchanged and only the blanks are gone from `rest`; on success parsing stops at the first
    // other character, so "12 kB" leaves " kB".
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc()) return false;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return true;
}

bool parseDouble(std::string_view& rest, double& value) {
    skipBlanks(rest);
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc()) return false;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return true;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string_view nextField(std::string_view& rest) {
    skipBlanks(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\n') ++end;
    const std::string_view field = rest.substr(0, end);
    // The delimiter stays in `rest`. At a newline further calls keep returning an empty field, so
    // a caller cannot slip into the next line.
    rest.remove_prefix(end);
    return field;
}

}  // namespace text
}  // namespace vantle::platform
