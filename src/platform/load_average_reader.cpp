/*
 * Reads the two small proc files and turns their leading numbers into doubles. Each read method
 * hands the file's text to a static parser, and a number that parses but lies out of range becomes
 * NaN instead of failing the whole result.
 */
#include "platform/load_average_reader.h"

#include <cmath>
#include <limits>

namespace vantle::platform {

namespace {

// The number as read when it lies in 0...max, else NaN.
double plausible(double value, double max) {
    // NaN fails both comparisons, so it ends up as NaN too.
    return value >= 0 && value <= max ? value : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

LoadAverageReader::LoadAverageReader(const QString& root)
    : m_loadavg(root + "/proc/loadavg"), m_uptime(root + "/proc/uptime") {}

std::optional<std::array<double, 3>> LoadAverageReader::readLoadAverages() {
    return parseLoadAverages(m_loadavg.read());
}

std::optional<double> LoadAverageReader::readUptimeSeconds() { return parseUptime(m_uptime.read()); }

std::optional<std::array<double, 3>> LoadAverageReader::parseLoadAverages(std::string_view text) {
    std::array<double, 3> averages{};
    for (double& average : averages) {
        // Each call continues where the last one stopped, so "0.50 0.40 0.30 1/200 99" fills three
        // values and leaves the rest unread.
        if (!text::parseDouble(text, average)) return std::nullopt;
        average = plausible(average, kMaxLoadAverage);
    }
    return averages;
}

std::optional<double> LoadAverageReader::parseUptime(std::string_view text) {
    double seconds = 0;
    if (!text::parseDouble(text, seconds)) return std::nullopt;
    return plausible(seconds, kMaxUptimeSeconds);
}

}  // namespace vantle::platform
