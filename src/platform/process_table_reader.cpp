/*
 * Walks the numeric entries of the proc folder and turns each process's stat text into a
 * ProcessStat. begin() opens the folder and numbers the walk, next() or the pair nextEntry() and
 * readEntry() step through it, and reaching the end closes the folder and the kept files this walk
 * did not read. Kept files are found by pid and stamped with the walk's number when they are read.
 * Names and texts live in buffers shared by all reads, so each read overwrites the one before.
 */
#include "platform/process_table_reader.h"

#include "platform/descriptor.h"
#include "platform/proc_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vantle::platform {

namespace {
constexpr size_t kCommLength = 15;  // TASK_COMM_LEN - 1
constexpr size_t kNameLimit = 255;
}  // namespace

ProcessTableReader::ProcessTableReader(const QString& root)
    : m_procPath(root + "/proc"), m_pageSize(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE))) {}

ProcessTableReader::~ProcessTableReader() {
    end();
    closeKept();
}

size_t ProcessTableReader::keptOpenLimit() {
    rlimit limit{};
    // Without a known limit nothing is kept open. A soft limit of 1024 allows 256 kept files; from
    // 4096 up the cap of 1024 applies.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY) return kKeptOpen;
    return std::min<size_t>(kKeptOpen, static_cast<size_t>(limit.rlim_cur / 4));
}

void ProcessTableReader::closeKept() {
    m_kept.clear();
}

void ProcessTableReader::closeUnlisted() {
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        // readStat() sets the stamp, so a process that was listed but not read in this walk loses
        // its file too.
        if (it->second.walk == m_walk) {
            ++it;
            continue;
        }
        it = m_kept.erase(it);
    }
}

long ProcessTableReader::ticksPerSecond() {
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? ticks : 100;
}

void ProcessTableReader::end() {
    if (m_dir != nullptr) ::closedir(m_dir);  // also closes m_procFd
    m_dir = nullptr;
    m_procFd = -1;
}

bool ProcessTableReader::begin() {
    end();
    Descriptor proc(::open(m_procPath.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.valid()) return false;
    m_dir = ::fdopendir(proc.get());
    if (m_dir == nullptr) return false;
    // Ownership passes to the directory stream only after fdopendir succeeded; on failure above,
    // `proc` still closes the descriptor.
    m_procFd = proc.release();  // closedir closes it
    struct statfs fileSystem {};
    // Only a proc file gives fresh text when an open descriptor is read again. Elsewhere a kept
    // descriptor could go on showing a file that was since replaced, so nothing is kept.
    m_keepsFiles = ::fstatfs(m_procFd, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
    if (!m_keepsFiles) closeKept();
    m_keepLimit = m_keepsFiles ? keptOpenLimit() : 0;
    ++m_walk;
    return true;
}

namespace {
ssize_t readAt(int fd, char* buffer, size_t size) {
    ssize_t n;
    do {
        // Reading at offset 0 makes the kernel produce the text anew, with no seek on a kept
        // descriptor.
        n = ::pread(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}
}  // namespace

int ProcessTableReader::openFile(const char* pidText, const char* file) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/%s", pidText, file);
    ++m_opens;
    return ::openat(m_procFd, path, O_RDONLY | O_CLOEXEC);
}

std::string_view ProcessTableReader::readFile(const char* pidText, const char* file, char* buffer, size_t size) {
    const Descriptor fd(openFile(pidText, file));
    if (!fd.valid()) return {};
    const ssize_t n = readAt(fd.get(), buffer, size);
    return n > 0 ? std::string_view(buffer, static_cast<size_t>(n)) : std::string_view();
}

std::string_view ProcessTableReader::readStat(const char* pidText, long long pid) {
    if (!m_keepsFiles) return readFile(pidText, "stat", m_stat, sizeof m_stat);
    const auto kept = m_kept.find(static_cast<int>(pid));
    if (kept != m_kept.end()) {
        const ssize_t n = readAt(kept->second.fd.get(), m_stat, sizeof m_stat);
        if (n > 0) {
            kept->second.walk = m_walk;
            return {m_stat, static_cast<size_t>(n)};
        }
        // The process is gone (its file reads nothing), or its pid was taken by another.
        m_kept.erase(kept);
    }
    // Also reached after a stale file was dropped: opening by pid finds the new process of that
    // number, or fails if there is none.
    Descriptor fd(openFile(pidText, "stat"));
    if (!fd.valid()) return {};
    const ssize_t n = readAt(fd.get(), m_stat, sizeof m_stat);
    if (n <= 0) return {};
    // Over the limit the descriptor closes on return and the process is opened again next time.
    // The name starts empty, which makes readProcess() look it up.
    if (m_kept.size() < m_keepLimit) m_kept.emplace(static_cast<int>(pid), Kept{std::move(fd), 0, {}, {}, m_walk});
    return {m_stat, static_cast<size_t>(n)};
}

bool ProcessTableReader::next(ProcessStat& process) {
    ProcessEntry entry;
    while (nextEntry(entry)) {
        // A process that exits between the listing and these reads is skipped.
        if (readEntry(process)) return true;
    }
    return false;
}

bool ProcessTableReader::nextEntry(ProcessEntry& found) {
    if (m_dir == nullptr) return false;
    while (const dirent* entry = ::readdir(m_dir)) {
        const char* pidText = entry->d_name;
        long long pid = 0;
        const char* c = pidText;
        // The bound inside the loop stops a long row of digits before `pid` can overflow; the
        // check below then rejects it, along with names such as "self" or "12a".
        for (; *c >= '0' && *c <= '9' && pid <= 0x7fffffff; ++c) pid = pid * 10 + (*c - '0');
        if (*c != '\0' || c == pidText || pid < 1 || pid > 0x7fffffff) continue;
        // Copied because the next readdir may overwrite d_name, while readEntry() needs the name
        // later.
        std::snprintf(m_entryName, sizeof m_entryName, "%lld", pid);
        m_entryPid = pid;
        found.pid = static_cast<int>(pid);
        found.inode = entry->d_ino;
        return true;
    }
    end();
    // Only a walk that reached the end gets here. One given up early through end() has not seen
    // every process and must not close files on that ground.
    closeUnlisted();
    return false;
}

bool ProcessTableReader::readEntry(ProcessStat& process) {
    return m_procFd >= 0 && m_entryPid > 0 && readProcess(m_entryName, m_entryPid, process);
}

bool ProcessTableReader::readProcess(const char* pidText, long long pid, ProcessStat& process) {
    const std::string_view stat = readStat(pidText, pid);
    if (!parseStat(stat, process) || process.pid != pid) return false;
    process.residentBytes = process.residentPages * m_pageSize;
    // Exactly 15 bytes can be a whole name or a cut one; any other length is complete and needs no
    // command line.
    if (process.name.size() != kCommLength) return true;
    const auto kept = m_kept.find(process.pid);
    if (kept == m_kept.end()) {
        process.name = displayName(process.name, readFile(pidText, "cmdline", m_cmdline, sizeof m_cmdline));
        return true;
    }
    // The command line is read again only when the process or its own name changed.
    Kept& known = kept->second;
    // A process that runs another program keeps its pid and start time, so the kernel's name is
    // compared too. Both names are stored as copies, as the buffers are overwritten by the next
    // process.
    if (known.startTime != process.startTime || known.comm != process.name || known.name.empty()) {
        known.startTime = process.startTime;
        known.comm = process.name;
        known.name = displayName(process.name, readFile(pidText, "cmdline", m_cmdline, sizeof m_cmdline));
    }
    process.name = known.name;
    return true;
}

bool ProcessTableReader::read(int pid, ProcessStat& process) {
    // begin() abandons a walk under way, so this must not be called between two next() calls.
    if (pid < 1 || !begin()) return false;
    char pidText[16];
    std::snprintf(pidText, sizeof pidText, "%d", pid);
    const bool found = readProcess(pidText, pid, process);
    // Ends without closeUnlisted(): this walk stamped one process at most, and all other kept
    // files would be closed.
    end();
    return found;
}

bool ProcessTableReader::parseStat(std::string_view text, ProcessStat& process) {
    const size_t open = text.find('(');
    // The name may itself hold parentheses and blanks: "42 (a) b) S" has the name "a) b", which
    // only the last ")" delimits correctly.
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    std::string_view head = text.substr(0, open);
    unsigned long long pid = 0;
    if (!text::parseUnsigned(head, pid) || pid > 0x7fffffff) return false;
    process.pid = static_cast<int>(pid);
    process.name = text.substr(open + 1, close - open - 1);
    if (process.name.empty()) return false;

    // After the name: state (field 3) ... utime (14), stime (15) ... starttime (22), vsize (23), rss (24).
    std::string_view rest = text.substr(close + 1);
    if (text::nextField(rest).empty()) return false;  // state
    unsigned long long value = 0;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    unsigned long long startTime = 0;
    for (int field = 4; field <= 24; ++field) {
        // At "-1" parseUnsigned() fails with `rest` still on the minus sign, so nextField() can
        // take the whole field, which counts as 0. An empty field means the text ended early and
        // fails the parse.
        if (!text::parseUnsigned(rest, value)) {
            // Fields 7 and 8 (tty, tpgid) and 16 to 19 (children's times, priority, nice) can be negative.
            const std::string_view signedField = text::nextField(rest);
            if (signedField.size() < 2 || signedField[0] != '-') return false;
            value = 0;
        }
        if (field == 14) utime = value;
        if (field == 15) stime = value;
        if (field == 22) startTime = value;
    }
    process.cpuTicks = utime + stime;
    process.startTime = startTime;
    // The loop ended on field 24, so `value` holds the resident pages.
    process.residentPages = value;
    return true;
}

std::string_view ProcessTableReader::commandName(std::string_view cmdline) {
    // "/usr/bin/foo\0-v" gives "foo". Without a NUL the whole text counts as the first word, and
    // an empty command line gives an empty name.
    const std::string_view first = cmdline.substr(0, cmdline.find('\0'));
    const size_t slash = first.rfind('/');
    return slash == std::string_view::npos ? first : first.substr(slash + 1);
}

std::string_view ProcessTableReader::displayName(std::string_view comm, std::string_view cmdline) {
    if (comm.size() != kCommLength) return comm;
    const std::string_view command = commandName(cmdline);
    // "gnome-terminal-" with a command "gnome-terminal-server" gives the longer name. An empty
    // command line, or an interpreter's name in front of a script, does not continue `comm`, which
    // then stays.
    if (command.size() <= comm.size() || command.substr(0, comm.size()) != comm) return comm;
    return command.substr(0, kNameLimit);
}

}  // namespace vantle::platform
