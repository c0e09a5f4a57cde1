// A question to the offline knowledge base: the user's text, any script.
#include "chat/fernquill_ai.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vantle::FernquillAI::Result result = vantle::FernquillAI::answer(vantle::fuzz::text(data, size));
    if (result.answer.isEmpty() || result.suggestions.size() > 3 || result.confident != result.intent.has_value()) {
        __builtin_trap();
    }
    return 0;
}
