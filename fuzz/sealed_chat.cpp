// A sealed chat history as it lies on disk: opened with a fixed key (a blob
// from elsewhere must fail cleanly, never read past its end).
#include "chat/aes256_secure_store.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::AES256SecureStore;
    static const QByteArray key(AES256SecureStore::kKeyLength, '\x2a');
    const QByteArray blob = vantle::fuzz::bytes(data, size);
    AES256SecureStore::isSealed(blob);
    AES256SecureStore::openWith(key, blob);
    return 0;
}
