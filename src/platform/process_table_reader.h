#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct __dirstream;

namespace vantle::platform {

// One process as the table walk sees it. `name` points into the reader's
// buffer and is valid until the next call of next().
struct ProcessStat {
    int pid = 0;
    std::string_view name;
    unsigned long long startTime = 0;  // clock ticks after boot: tells a reused pid apart
    std::uint64_t cpuTicks = 0;        // utime + stime, in clock ticks
    std::uint64_t residentPages = 0;
    std::uint64_t residentBytes = 0;
};

// One entry of the process table's folder, read from the listing alone: the
// pid and the inode of its folder, which a new process under a reused pid
// does not share.
struct ProcessEntry {
    int pid = 0;
    std::uint64_t inode = 0;
};

// The process table from /proc: per process /proc/PID/stat (name, CPU time,
// start time, resident pages), and /proc/PID/cmdline only when the kernel cut
// the name at 15 bytes and the process is new to the reader. On the kernel's
// /proc each process's stat stays open from walk to walk and is read again
// with one pread (up to `keptOpenLimit()` of them; the rest are opened for
// each read), as a walk every second would otherwise open and close every
// file of the table; a process gone by the end of a whole walk lets go of its
// file. Elsewhere (fixture trees) every read opens the file. Processes that
// vanish or cannot be read are skipped.
class ProcessTableReader {
public:
    // At most this many stat files stay open, and at most a quarter of the
    // process's open-file limit.
    static constexpr size_t kKeptOpen = 1024;
    static size_t keptOpenLimit();

    explicit ProcessTableReader(const QString& root = "/");
    ~ProcessTableReader();
    ProcessTableReader(const ProcessTableReader&) = delete;
    ProcessTableReader& operator=(const ProcessTableReader&) = delete;

    // Starts a walk; false when the table cannot be listed.
    bool begin();
    // The next readable process; false at the end of the table.
    bool next(ProcessStat& process);
    // The next entry of the listing, nothing read; false at the end.
    bool nextEntry(ProcessEntry& entry);
    // Reads the process of the entry nextEntry() gave last; false when it is gone.
    bool readEntry(ProcessStat& process);
    // One process by its pid, outside a walk; false when it cannot be read.
    bool read(int pid, ProcessStat& process);
    // Lets go of a walk under way (its open folder); the kept files stay.
    void end();
    // How many stat files are open between reads, and how many times a file
    // of the table was opened since creation.
    size_t keptOpenCount() const { return m_kept.size(); }
    std::uint64_t opens() const { return m_opens; }

    static long ticksPerSecond();
    // /proc/PID/stat: the name is between the first "(" and the last ")".
    static bool parseStat(std::string_view text, ProcessStat& process);
    // The last path component of the first word of /proc/PID/cmdline.
    static std::string_view commandName(std::string_view cmdline);
    // The name to show: the full command name when `comm` is cut at 15 bytes and
    // the command name continues it, else `comm`; at most 255 bytes.
    static std::string_view displayName(std::string_view comm, std::string_view cmdline);

private:
    // A process's stat kept open, and the name found for it (the command
    // name when the kernel cut its own).
    struct Kept {
        Descriptor fd;
        unsigned long long startTime = 0;
        std::string comm;
        std::string name;
        std::uint64_t walk = 0;  // the last walk that listed it
    };
    int openFile(const char* pidText, const char* file);
    std::string_view readFile(const char* pidText, const char* file, char* buffer, size_t size);
    std::string_view readStat(const char* pidText, long long pid);
    bool readProcess(const char* pidText, long long pid, ProcessStat& process);
    // After a whole walk: the files of processes it did not list are closed.
    void closeUnlisted();
    void closeKept();
    QString m_procPath;
    int m_procFd = -1;
    __dirstream* m_dir = nullptr;
    bool m_keepsFiles = false;  // the table is the kernel's
    size_t m_keepLimit = 0;
    std::uint64_t m_walk = 0;
    std::unordered_map<int, Kept> m_kept;
    std::uint64_t m_opens = 0;
    std::uint64_t m_pageSize;
    char m_entryName[16] = {};
    long long m_entryPid = 0;
    char m_stat[1024];
    char m_cmdline[512];
};

}  // namespace vantle::platform
