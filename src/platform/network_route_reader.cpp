#include "platform/network_route_reader.h"

#include <charconv>
#include <cstdint>

namespace vantle::platform {

namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

bool parseHex(std::string_view field, unsigned long long& value) {
    if (field.empty()) return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size();
}

bool allZeros(std::string_view field) {
    return !field.empty() && field.find_first_not_of('0') == std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The kernel takes any bytes in a name, but a name goes on as a QString into
// paths: it must come back from the QString as the same bytes (no invalid or
// cut-off sequence, no byte-order mark that a decoder drops).
bool survivesQString(std::string_view name) {
    const QByteArrayView bytes(name.data(), static_cast<qsizetype>(name.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Keeps the candidate with the lowest metric; the first of equals stays.
struct Best {
    std::string_view name;
    unsigned long long metric = 0;
    bool found = false;
    void offer(std::string_view candidate, unsigned long long candidateMetric) {
        if (!NetworkRouteReader::isValidInterfaceName(candidate) || !survivesQString(candidate) ||
            NetworkRouteReader::isVirtual(candidate)) {
            return;
        }
        if (found && candidateMetric >= metric) return;
        name = candidate;
        metric = candidateMetric;
        found = true;
    }
    std::optional<QString> result() const {
        if (!found) return std::nullopt;
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
};

}  // namespace

NetworkRouteReader::NetworkRouteReader(const QString& root)
    : m_ipv4(root + "/proc/net/route"), m_ipv6(root + "/proc/net/ipv6_route") {}

std::optional<QString> NetworkRouteReader::defaultInterface() {
    if (auto name = parseIPv4Default(m_ipv4.read())) return name;
    return parseIPv6Default(m_ipv6.read());
}

std::optional<QString> NetworkRouteReader::parseIPv4Default(std::string_view routeText) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    Best best;
    std::string_view rest = routeText;
    text::nextLine(rest);  // the header
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        const std::string_view iface = text::nextField(line);
        const std::string_view destination = text::nextField(line);
        text::nextField(line);  // gateway
        unsigned long long flags = 0;
        if (!parseHex(text::nextField(line), flags)) continue;
        text::nextField(line);  // refcnt
        text::nextField(line);  // use
        unsigned long long metric = 0;
        if (!text::parseUnsigned(line, metric)) continue;
        const std::string_view mask = text::nextField(line);
        if (!allZeros(destination) || !allZeros(mask)) continue;
        if (!(flags & kRouteUp) || (flags & kRouteReject)) continue;
        best.offer(iface, metric);
    }
    return best.result();
}

std::optional<QString> NetworkRouteReader::parseIPv6Default(std::string_view ipv6RouteText) {
    // dest dest_plen src src_plen next_hop metric refcnt use flags iface (hex but the name)
    Best best;
    std::string_view rest = ipv6RouteText;
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        const std::string_view destination = text::nextField(line);
        const std::string_view prefixLength = text::nextField(line);
        text::nextField(line);  // source
        text::nextField(line);  // source prefix length
        text::nextField(line);  // next hop
        unsigned long long metric = 0;
        if (!parseHex(text::nextField(line), metric)) continue;
        text::nextField(line);  // refcnt
        text::nextField(line);  // use
        unsigned long long flags = 0;
        if (!parseHex(text::nextField(line), flags)) continue;
        const std::string_view iface = text::nextField(line);
        if (destination.size() != 32 || !allZeros(destination) || !allZeros(prefixLength)) continue;
        if (!(flags & kRouteUp) || (flags & kRouteReject)) continue;
        best.offer(iface, metric);
    }
    return best.result();
}

bool NetworkRouteReader::isVirtual(std::string_view name) {
    if (name == "lo") return true;
    for (std::string_view prefix : {"tun", "wg", "tap", "docker", "veth", "br", "virbr"}) {
        if (startsWith(name, prefix)) return true;
    }
    return false;
}

bool NetworkRouteReader::isValidInterfaceName(std::string_view name) {
    // The kernel's own rule (dev_valid_name): 1 to 15 bytes, no '/', ':' or blank, not "." or "..".
    if (name.empty() || name.size() > 15 || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\0') return false;
    }
    return true;
}

}  // namespace vantle::platform
