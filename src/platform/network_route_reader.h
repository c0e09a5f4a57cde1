#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <optional>
#include <string_view>

namespace vantle::platform {

// The interface that carries the default route, from the kernel's routing
// tables (/proc/net/route, then /proc/net/ipv6_route): the lowest metric wins,
// and tunnels, bridges and other virtual interfaces never count.
class NetworkRouteReader {
public:
    explicit NetworkRouteReader(const QString& root = "/");
    std::optional<QString> defaultInterface();

    static std::optional<QString> parseIPv4Default(std::string_view routeText);
    static std::optional<QString> parseIPv6Default(std::string_view ipv6RouteText);
    // Loopback, VPN tunnels, WireGuard, TAP, container and virtual-machine bridges.
    static bool isVirtual(std::string_view name);
    // A name the kernel could have given an interface: safe to put in a path.
    static bool isValidInterfaceName(std::string_view name);

private:
    ProcFile m_ipv4;
    ProcFile m_ipv6;
};

}  // namespace vantle::platform
