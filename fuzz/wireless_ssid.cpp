// A Wi-Fi network's name, as NetworkManager hands over its bytes, and as it is shown.
#include "foundation/visible_text.h"
#include "platform/wireless_network_reader.h"
#include "support/fuzz_input.h"
#include "support/shown_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto name = vantle::platform::WirelessNetworkReader::displayName(vantle::fuzz::bytes(data, size))) {
        if (!vantle::fuzz::isShownName(vantle::VisibleText::name(*name))) __builtin_trap();
    }
    return 0;
}
