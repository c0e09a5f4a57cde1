// A whole chat reply of Gemini, Anthropic and Ollama.
#include "chat/chat_reply_decoder.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = vantle::fuzz::bytes(data, size);
    vantle::ChatReplyDecoder::geminiReply(body);
    vantle::ChatReplyDecoder::anthropicReply(body);
    vantle::ChatReplyDecoder::ollamaReply(body);
    return 0;
}
