// The model lists: OpenRouter's catalogue and Ollama's installed models.
#include "chat/chat_reply_decoder.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = vantle::fuzz::bytes(data, size);
    vantle::ChatReplyDecoder::openRouterModels(body);
    vantle::ChatReplyDecoder::ollamaModelNames(body);
    return 0;
}
