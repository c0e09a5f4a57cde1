#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace vantle::platform {

// Load averages from /proc/loadavg and the uptime from /proc/uptime.
class LoadAverageReader {
public:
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
