/*
 * Maps the share of time tasks stalled on memory to a coarse level: readLevel parses the file's
 * "some" line and passes its ten-second average to levelFor, or answers 0 when there is none.
 */
#include "platform/memory_pressure_reader.h"

#include <cmath>

namespace vantle::platform {

MemoryPressureReader::MemoryPressureReader(const QString& root) : m_file(root + "/proc/pressure/memory") {}

int MemoryPressureReader::readLevel() {
    const auto avg10 = parseSomeAvg10(m_file.read());
    return avg10 ? levelFor(*avg10) : 0;
}

std::optional<double> MemoryPressureReader::parseSomeAvg10(std::string_view pressureText) {
    std::string_view rest = pressureText;
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        if (line.substr(0, 5) != "some ") continue;
        const size_t at = line.find("avg10=");
        if (at == std::string_view::npos) return std::nullopt;
        std::string_view value = line.substr(at + 6);
        double avg10 = 0;
        // NaN would fail both comparisons in levelFor and pass for level 1, so it is rejected
        // here.
        if (!text::parseDouble(value, avg10) || !std::isfinite(avg10) || avg10 < 0) return std::nullopt;
        return avg10;
    }
    return std::nullopt;
}

int MemoryPressureReader::levelFor(double someAvg10) {
    // The higher bound is tested first: 30.0 gives 4, 29.9 gives 2, 9.9 gives 1.
    if (someAvg10 >= kCriticalAvg10) return 4;
    if (someAvg10 >= kWarningAvg10) return 2;
    return 1;
}

}  // namespace vantle::platform
