#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <optional>
#include <string_view>

namespace vantle::platform {

// The kernel's memory pressure (PSI), expressed as the three macOS levels:
// 1 normal, 2 warning, 4 critical; 0 when it cannot be read.
class MemoryPressureReader {
public:
    // "some avg10" is the share of the last 10 s in which at least one task
    // stalled on memory. Below 10 % the system copes; from 30 % it is thrashing.
    static constexpr double kWarningAvg10 = 10.0;
    static constexpr double kCriticalAvg10 = 30.0;

    explicit MemoryPressureReader(const QString& root = "/");
    int readLevel();
    static std::optional<double> parseSomeAvg10(std::string_view pressureText);
    static int levelFor(double someAvg10);

private:
    ProcFile m_file;
};

}  // namespace vantle::platform
