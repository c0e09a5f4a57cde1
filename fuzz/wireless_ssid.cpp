// A Wi-Fi network's name, as NetworkManager hands over its bytes.
#include "platform/wireless_network_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto name = vantle::platform::WirelessNetworkReader::displayName(vantle::fuzz::bytes(data, size))) {
        // Shown as text only: no control character survives.
        for (const QChar c : *name) {
            if (c.category() == QChar::Other_Control) __builtin_trap();
        }
    }
    return 0;
}
