// The body of a rejected chat request, read under statuses that do and do not
// mean a key problem, for a provider with a text of its own and one without.
#include "chat/ai_chat_model.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = vantle::fuzz::bytes(data, size);
    for (const int status : {400, 401, 429, 500}) {
        vantle::AIChatModel::httpError(body, status, QStringLiteral("OpenRouter"));
        vantle::AIChatModel::httpError(body, status, QStringLiteral("Gemini"));
    }
    return 0;
}
