/*
 * Reads the busy percentage of graphics cards through a file set that isCard filters by directory
 * name, and turns each text it hands over into one map.
 */
#include "platform/gpu_busy_reader.h"

namespace vantle::platform {

GpuBusyReader::GpuBusyReader(const QString& root)
    : m_busy(root + "/sys/class/drm", QStringLiteral("device/gpu_busy_percent"), &GpuBusyReader::isCard) {}

std::vector<QVariantMap> GpuBusyReader::read() {
    std::vector<QVariantMap> cards;
    m_busy.readAll([&](std::string_view, std::string_view text) {
        QVariantMap statistics;
        double percent = 0;
        if (text::parseDouble(text, percent)) statistics.insert(QStringLiteral("Device Utilization %"), percent);
        cards.push_back(std::move(statistics));
    });
    return cards;
}

// At least one digit must follow the prefix, and nothing else may: "card12" passes, a bare "card"
// does not.
bool GpuBusyReader::isCard(std::string_view name) {
    if (name.size() <= 4 || name.substr(0, 4) != "card") return false;
    for (char c : name.substr(4)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace vantle::platform
