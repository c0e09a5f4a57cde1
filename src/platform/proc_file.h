#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vantle::platform {

// One kernel text file (/proc, /sys) read again and again: the descriptor stays
// open and the buffer is reused, so a read costs no open and no allocation:
// preads from the start until one returns nothing (two for a small file), the
// buffer doubled and kept when a file outgrows it.
// A plain file (a fixture) is reopened when it was deleted or replaced.
// A reader of as many files as the machine has devices makes them in a
// `ProcFileGroup`, which keeps only a few of them open. A kernel file that
// does not exist (a driver without that attribute) is asked for again only
// `kMissingRecheck` later, not on every pass.
class ProcFile {
public:
    static constexpr std::chrono::seconds kMissingRecheck{30};
    using Clock = std::chrono::steady_clock;

    // Whether a missing `path` is for the kernel to make (its nearest folder
    // that exists is in /proc or /sys), so that looking again soon is futile.
    static bool isKernelPath(const QString& path);

    explicit ProcFile(QString path);
    ~ProcFile();
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;
    ProcFile(ProcFile&& other) noexcept;

    // The whole file as it is now; empty when it cannot be read. Valid until the next read.
    std::string_view read();
    // One read from the start, for a sysfs attribute: the kernel produces it
    // whole in one go, and every further read would ask the device again.
    std::string_view readAttribute();
    const QString& path() const { return m_path; }

private:
    friend class ProcFileGroup;
    // The descriptors a group's files may keep open between reads, shared by them.
    struct OpenPlaces {
        size_t free;
    };
    ProcFile(QString path, std::shared_ptr<OpenPlaces> places);

    bool ensureOpen();
    void close();
    QString m_path;
    Descriptor m_fd;
    bool m_plainFile = false;              // not proc or sysfs: may be deleted or replaced under us
    std::shared_ptr<OpenPlaces> m_places;  // none: a file alone, always kept open
    bool m_keptOpen = false;               // the open descriptor stays between reads
    std::optional<Clock::time_point> m_missingUntil;
    std::vector<char> m_buffer;
};

// Small parsing helpers over text the kernel wrote; none allocates.
namespace text {
// Splits off the next line (without its newline) from `rest`.
std::string_view nextLine(std::string_view& rest);
// Skips blanks, then parses an unsigned decimal number; false when none is there.
bool parseUnsigned(std::string_view& rest, unsigned long long& value);
bool parseDouble(std::string_view& rest, double& value);
std::string_view trimmed(std::string_view text);
// Skips blanks, then splits off the next field up to a blank or line end; empty at the end.
std::string_view nextField(std::string_view& rest);
}  // namespace text

}  // namespace vantle::platform
