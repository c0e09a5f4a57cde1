// The hosted assistant's chat reply.
#include "chat/chat_reply_decoder.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::ChatReplyDecoder::hostedReply(vantle::fuzz::bytes(data, size));
    return 0;
}
