#pragma once

// Shared by the benchmark programs: per-iteration samples, their median, and
// the one-figure-per-line output that scripts read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace vantle::bench {

using Clock = std::chrono::steady_clock;

inline double nanosecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

// Every timed iteration of one measured piece, in nanoseconds. The median of
// single iterations, not of averages, so a preempted iteration does not move it.
class Samples {
public:
    void add(double nanoseconds) { m_values.push_back(nanoseconds); }
    void clear() { m_values.clear(); }
    size_t size() const { return m_values.size(); }
    double median() const {
        if (m_values.empty()) return 0;
        std::vector<double> sorted = m_values;
        const size_t mid = sorted.size() / 2;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(mid), sorted.end());
        const double upper = sorted[mid];
        if (sorted.size() % 2 == 1) return upper;
        const double lower = *std::max_element(sorted.begin(), sorted.begin() + static_cast<long>(mid));
        return (lower + upper) / 2;
    }

private:
    std::vector<double> m_values;
};

// The kernel's count of read and write calls: of this process (every thread)
// from "/proc/self/io", of the calling thread alone from "/proc/thread-self/io".
// writeBytes counts file pages the thread dirtied (writes meant for the disk),
// not bytes handed to pipes or event descriptors.
struct IoCalls {
    unsigned long long reads = 0;
    unsigned long long writes = 0;
    unsigned long long writeBytes = 0;
};

inline bool ioCounter(const char* text, const char* name, unsigned long long& value) {
    const char* at = std::strstr(text, name);
    return at != nullptr && std::sscanf(at + std::strlen(name), " %llu", &value) == 1;
}

inline std::optional<IoCalls> ioCalls(const char* path = "/proc/self/io") {
    char buffer[1024];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // One read call, always: the snapshot's own cost must not vary.
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    buffer[n] = 0;
    IoCalls calls;
    if (!ioCounter(buffer, "syscr:", calls.reads) || !ioCounter(buffer, "syscw:", calls.writes) ||
        !ioCounter(buffer, "\nwrite_bytes:", calls.writeBytes)) {
        return std::nullopt;
    }
    return calls;
}

// Read calls the kernel counted while `work` ran, with what the two snapshots
// cost on their own taken off; none when /proc/self/io cannot be read.
template <typename Work>
std::optional<unsigned long long> readCallsOf(Work&& work) {
    const auto emptyBefore = ioCalls();
    const auto emptyAfter = ioCalls();
    const auto before = ioCalls();
    work();
    const auto after = ioCalls();
    if (!emptyBefore || !emptyAfter || !before || !after) return std::nullopt;
    return (after->reads - before->reads) - (emptyAfter->reads - emptyBefore->reads);
}

// open/read/close into a fixed buffer: the least any reader of the file can do.
inline void readWhole(const char* path) {
    static char buffer[65536];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(fd);
    benchmark::ClobberMemory();
}

// Settings, logs and caches of the run's own under `home`: the machine's are
// never touched. Before the application object exists.
inline void usePrivateHome(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
}

// Resident memory in MB: now (from "/proc/self/statm"; -1 when unreadable)
// and the process's peak so far.
inline double residentMbNow() {
    unsigned long long size = 0;
    unsigned long long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : -1;
}

inline double residentMbPeak() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline void printFigure(const std::string& name, double value, const char* unit, int decimals = 2) {
    std::printf("%s: %.*f %s\n", name.c_str(), decimals, value, unit);
}

inline void printRatio(const std::string& name, double value) { std::printf("ratio %s: %.3f\n", name.c_str(), value); }

// Runs the registered benchmarks with Google Benchmark's table on stderr, so
// stdout carries only the figures.
inline void runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter table;
    table.SetOutputStream(&std::cerr);
    table.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    std::fflush(stderr);
}

// runBenchmarks with the repetitions of all benchmarks in shuffled order, so a
// change in machine load falls on each alike. Given first, so a flag on the
// command line still wins.
inline void runInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    runBenchmarks(count, args.data());
}

// Times `work` in every iteration as the iteration's manual time and keeps each
// time in `samples`; `afterwards` runs untimed after each.
template <typename Work, typename Afterwards>
void timeIterations(benchmark::State& state, Samples& samples, Work&& work, Afterwards&& afterwards) {
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        const double ns = nanosecondsBetween(start, Clock::now());
        samples.add(ns);
        state.SetIterationTime(ns / 1e9);
        afterwards();
    }
}

}  // namespace vantle::bench
