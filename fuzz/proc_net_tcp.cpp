// /proc/net/tcp and /proc/net/tcp6 (the IPv4 table, a NUL byte, the IPv6
// table): who owns the server end of a connection to a local model server.
#include "platform/tcp_peer_owner.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::TcpPeerOwner;
    const std::string_view input = vantle::fuzz::view(data, size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view ipv4 = input.substr(0, split);
    const std::string_view ipv6 = input.substr(std::min(split + 1, input.size()));
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        TcpPeerOwner::ownerIn(ipv4, ipv6, {address, 54321, address, 11434});
    }
    return 0;
}
