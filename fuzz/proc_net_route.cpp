// /proc/net/route and /proc/net/ipv6_route: the interface of the default route,
// which goes into /sys paths afterwards.
#include "platform/network_route_reader.h"
#include "support/fuzz_input.h"

namespace {
void checkName(const std::optional<QString>& name) {
    using vantle::platform::NetworkRouteReader;
    if (!name) return;
    const QByteArray utf8 = name->toUtf8();
    if (!NetworkRouteReader::isValidInterfaceName(std::string_view(utf8.constData(), utf8.size()))) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::NetworkRouteReader;
    const std::string_view text = vantle::fuzz::view(data, size);
    checkName(NetworkRouteReader::parseIPv4Default(text));
    checkName(NetworkRouteReader::parseIPv6Default(text));
    NetworkRouteReader::isVirtual(text);
    return 0;
}
