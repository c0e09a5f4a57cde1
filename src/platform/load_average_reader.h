#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace vantle::platform {

// Load averages from /proc/loadavg and the uptime from /proc/uptime. None when
// a file cannot be read or is not of its shape; NaN (unknown) for a number no
// kernel writes there: negative, not a number, or past the bound below.
class LoadAverageReader {
public:
    // PID_MAX_LIMIT: an average counts runnable tasks, and no kernel runs more
    // tasks than it has ids for.
    static constexpr double kMaxLoadAverage = 4'194'304;
    // A century: longer than any computer has run.
    static constexpr double kMaxUptimeSeconds = 100 * 365.25 * 86'400;

    explicit LoadAverageReader(const QString& root = "/");
    std::optional<std::array<double, 3>> readLoadAverages();
    std::optional<double> readUptimeSeconds();
    static std::optional<std::array<double, 3>> parseLoadAverages(std::string_view text);
    static std::optional<double> parseUptime(std::string_view text);

private:
    ProcFile m_loadavg;
    ProcFile m_uptime;
};

}  // namespace vantle::platform
