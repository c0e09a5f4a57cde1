#include "platform/load_average_reader.h"

#include <cmath>

namespace vantle::platform {

LoadAverageReader::LoadAverageReader(const QString& root)
    : m_loadavg(root + "/proc/loadavg"), m_uptime(root + "/proc/uptime") {}

std::optional<std::array<double, 3>> LoadAverageReader::readLoadAverages() {
    return parseLoadAverages(m_loadavg.read());
}

std::optional<double> LoadAverageReader::readUptimeSeconds() { return parseUptime(m_uptime.read()); }

std::optional<std::array<double, 3>> LoadAverageReader::parseLoadAverages(std::string_view text) {
    std::array<double, 3> averages{};
    for (double& average : averages) {
        if (!text::parseDouble(text, average) || !std::isfinite(average) || average < 0) return std::nullopt;
    }
    return averages;
}

std::optional<double> LoadAverageReader::parseUptime(std::string_view text) {
    double seconds = 0;
    if (!text::parseDouble(text, seconds) || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace vantle::platform
