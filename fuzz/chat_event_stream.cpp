// A streamed chat reply: the event stream read in two pieces cut where the
// first byte says, and every event's data read as the chat reads it.
#include "chat/chat_reply_decoder.h"
#include "chat/server_sent_event_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray stream = vantle::fuzz::bytes(data + 1, size - 1);
    const qsizetype cut = stream.isEmpty() ? 0 : data[0] % (stream.size() + 1);
    vantle::ServerSentEventReader reader;
    const auto read = [](const QByteArray& event) { vantle::ChatReplyDecoder::streamEvent(event); };
    reader.feed(stream.left(cut), read);
    reader.feed(stream.mid(cut), read);
    reader.finish(read);
    return 0;
}
