// An answer off a plain connection: read in two pieces cut where the first
// byte says, then closed.
#include "chat/http_response_decoder.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray wire = vantle::fuzz::bytes(data + 1, size - 1);
    const qsizetype cut = wire.isEmpty() ? 0 : data[0] % (wire.size() + 1);
    vantle::HttpResponseDecoder decoder;
    QByteArray body;
    decoder.feed(QByteArrayView(wire).first(cut), body);
    decoder.feed(QByteArrayView(wire).sliced(cut), body);
    decoder.close();
    return 0;
}
