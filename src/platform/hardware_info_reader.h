#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantle::platform {

// What does not change while the machine runs: processor name and model,
// core counts, nominal clock, installed memory. Each value is absent when it
// cannot be read.
struct HardwareInfo {
    std::optional<QString> brandString;  // /proc/cpuinfo "model name"
    std::optional<QString> model;        // /sys/class/dmi/id/product_name
    std::optional<int> physicalCores;    // distinct (package, core) pairs
    std::optional<int> logicalCores;     // online CPUs
    // How many of CPUs 0, 1, 2, ... in a row are efficiency cores (hybrid CPUs
    // list theirs in /sys/devices/cpu_atom/cpus); 0 on a CPU without them.
    int leadingEfficiencyCores = 0;
    // cpufreq's base_frequency, else its cpuinfo_max_freq, else (no cpufreq:
    // virtual machines, some ARM boards) the first "cpu MHz" of /proc/cpuinfo;
    // up to kMaxClockKHz.
    std::optional<std::uint64_t> baseClockHz;
    QString baseClockSource;                   // where it came from: "cpufreq base_frequency", "/proc/cpuinfo cpu MHz"
    std::optional<std::uint64_t> memoryBytes;  // MemTotal
};

class HardwareInfoReader {
public:
    // 20 GHz: twice the fastest clock any CPU has reached (about 9 GHz, under
    // liquid helium); a figure past it is no clock.
    static constexpr std::uint64_t kMaxClockKHz = 20'000'000;

    static HardwareInfo read(const QString& root = "/");
    // "0-3,8,10-11" → 0 1 2 3 8 10 11; empty for an empty or garbled list.
    static std::vector<int> parseCpuList(const QString& list);
};

}  // namespace vantle::platform
