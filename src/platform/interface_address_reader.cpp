/*
 * Looks through the system's address list for the first IPv4 address of a named interface that is
 * not a loopback one, and gives it as text.
 */
#include "platform/interface_address_reader.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace vantle::platform {

std::optional<QString> InterfaceAddressReader::ipv4Address(const QString& interfaceName) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    // The result is a text of its own, so the list can be freed before it is returned.
    auto address = firstIPv4(list, interfaceName.toUtf8());
    ::freeifaddrs(list);
    return address;
}

std::optional<QString> InterfaceAddressReader::firstIPv4(const ifaddrs* list, const QByteArray& interfaceName) {
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface has one entry per address, so the search goes on past entries that do not
        // fit.
        if (entry->ifa_name == nullptr || interfaceName != entry->ifa_name) continue;
        // getifaddrs leaves the address null for an interface that has none.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char host[NI_MAXHOST] = {};
        // NI_NUMERICHOST keeps this from asking a name server.
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        if (std::strncmp(host, "127.", 4) == 0) continue;
        return QString::fromLatin1(host);
    }
    return std::nullopt;
}

}  // namespace vantle::platform
