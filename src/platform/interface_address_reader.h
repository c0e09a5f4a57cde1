#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct ifaddrs;

namespace vantle::platform {

// The IPv4 address of an interface in numeric form (getifaddrs + getnameinfo).
class InterfaceAddressReader {
public:
    // None when the interface has no IPv4 address but loopback ones (127.x).
    static std::optional<QString> ipv4Address(const QString& interfaceName);
    // The same over a given address list, in its order.
    static std::optional<QString> firstIPv4(const ifaddrs* list, const QByteArray& interfaceName);
};

}  // namespace vantle::platform
