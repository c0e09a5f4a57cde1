/*
 * Reads an interface's received and sent byte counts from sysfs. The pair of files is kept between
 * calls and replaced when another interface is asked for.
 */
#include "platform/interface_counters_reader.h"

#include "platform/network_route_reader.h"

namespace vantle::platform {

namespace {
std::optional<std::uint64_t> counter(ProcFile& file) {
    std::string_view text = file.read();
    unsigned long long value = 0;
    if (!text::parseUnsigned(text, value)) return std::nullopt;
    return value;
}

// The name becomes part of a path, so it is checked before any file is set up with it.
bool usableName(const QString& interfaceName) {
    return NetworkRouteReader::isValidInterfaceName(interfaceName.toUtf8().toStdString());
}
}  // namespace

InterfaceCountersReader::Files::Files(const QString& root, const QString& interfaceName)
    : received(root + "/sys/class/net/" + interfaceName + "/statistics/rx_bytes"),
      sent(root + "/sys/class/net/" + interfaceName + "/statistics/tx_bytes") {}

std::optional<InterfaceCounters> InterfaceCountersReader::Files::read() {
    const auto rx = counter(received);
    const auto tx = counter(sent);
    // Both counters or none, so a failed read is never taken for a count of 0.
    if (!rx || !tx) return std::nullopt;
    return InterfaceCounters{*rx, *tx};
}

InterfaceCountersReader::InterfaceCountersReader(const QString& root) : m_root(root) {}

std::optional<InterfaceCounters> InterfaceCountersReader::read(const QString& interfaceName) {
    if (!m_files || interfaceName != m_interfaceName) {
        // Dropped before the check: after an unusable name no files are held, and asking for the
        // earlier interface again sets them up anew.
        m_files.reset();
        if (!usableName(interfaceName)) return std::nullopt;
        m_files = std::make_unique<Files>(m_root, interfaceName);
        m_interfaceName = interfaceName;
    }
    return m_files->read();
}

}  // namespace vantle::platform
