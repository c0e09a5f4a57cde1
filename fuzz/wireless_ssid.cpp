// A Wi-Fi network's name, as NetworkManager hands over its bytes, and as it is shown.
#include "foundation/visible_text.h"
#include "platform/wireless_network_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto name = vantle::platform::WirelessNetworkReader::displayName(vantle::fuzz::bytes(data, size))) {
        // Shown on one line, bounded, with nothing that hides or turns text.
        const QString shown = vantle::VisibleText::name(*name);
        if (shown.size() > vantle::VisibleText::kNameChars) __builtin_trap();
        for (const QChar c : shown) {
            const QChar::Category category = c.category();
            if (category == QChar::Other_Control || category == QChar::Other_Format ||
                category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
