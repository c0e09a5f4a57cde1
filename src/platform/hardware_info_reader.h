#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vantle::platform {

// What does not change while the machine runs: processor name and model,
// core counts, nominal clock, installed memory. Each value is absent when it
// cannot be read.
struct HardwareInfo {
    std::optional<QString> brandString;        // /proc/cpuinfo "model name"
    std::optional<QString> model;              // /sys/class/dmi/id/product_name
    std::optional<int> physicalCores;          // distinct (package, core) pairs
    std::optional<int> logicalCores;           // online CPUs
    std::optional<int> efficiencyCores;        // /sys/devices/cpu_atom/cpus on hybrid Intel
    std::optional<std::uint64_t> baseClockHz;  // cpufreq base_frequency, else cpuinfo_max_freq
    std::optional<std::uint64_t> memoryBytes;  // MemTotal
};

class HardwareInfoReader {
public:
    static HardwareInfo read(const QString& root = "/");
    // "0-3,8,10-11" → 7; 0 for an empty or garbled list.
    static int countCpuList(const QString& list);
};

}  // namespace vantle::platform
