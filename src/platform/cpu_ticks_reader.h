#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantle::platform {

// Cumulative tick counters of one logical core.
struct CoreTicks {
    int index = 0;
    std::uint64_t busy = 0;  // user + nice + system + irq + softirq + steal
    std::uint64_t idle = 0;  // idle + iowait
};

// Per-core tick counters from /proc/stat (the per-processor load statistics).
class CpuTicksReader {
public:
    explicit CpuTicksReader(const QString& root = "/");
    // Fills `cores` (its storage is reused); false when nothing could be read.
    bool read(std::vector<CoreTicks>& cores);
    // The parser on its own: the "cpuN" lines of a /proc/stat text; a line cut
    // short or garbled is left out.
    static void parse(std::string_view statText, std::vector<CoreTicks>& cores);

private:
    ProcFile m_file;
};

}  // namespace vantle::platform
