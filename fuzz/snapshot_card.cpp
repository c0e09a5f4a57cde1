// A snapshot card file someone handed on: its JSON read back as a card.
#include "lab/kelvas_card_payload.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto card = vantle::KelvasCardPayload::fromJson(vantle::fuzz::bytes(data, size));
    if (!card) return 0;
    // What was read must read back from its own form and write the same.
    const QByteArray written = card->toJson();
    const auto again = vantle::KelvasCardPayload::fromJson(written);
    if (!again || again->toJson() != written) __builtin_trap();
    return 0;
}
