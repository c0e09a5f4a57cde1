/*
 * Seals chat data into authenticated blobs and opens them again, under one master key shared by
 * the whole process. Both directions check their input, get the key through masterKey and hand the
 * cipher work to sealWith or openWith, which touch no shared state. The key and the last read
 * failure sit in one static KeyState guarded by one mutex. A keyring read runs outside that mutex,
 * so a caller of heldKey does not wait for the keyring. A blob that fails its checks comes back as
 * unreadable, while a key that cannot be had keeps its own error.
 */
#include "chat/aes256_secure_store.h"

#include "chat/keychain_errors.h"
#include "platform/keychain.h"

#include <QMutex>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace vantle {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The pointer inside is null when OpenSSL cannot allocate, so callers test it before use; the
// deleter runs on each early return.
CipherContext newContext() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

// The mutable overload goes through data(), which detaches a shared array and may move its bytes;
// the const one reads in place.
auto* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }
auto* bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

// RAND_bytes reports success only as 1; on any other result the uninitialized buffer is dropped,
// so its content never serves as a key or nonce.
std::optional<QByteArray> randomBytes(int length) {
    QByteArray data(length, Qt::Uninitialized);
    if (RAND_bytes(bytes(data), length) != 1) return std::nullopt;
    return data;
}

// The key once read, or why the last read failed.
struct KeyState {
    // Empty until a read succeeds, and empty is what heldKey takes as "not held".
    QByteArray key;
    std::optional<ChatStorageError> failure;
};

// Not recursive: code that holds it must not call heldKey, which locks it too.
QMutex& keyMutex() {
    static QMutex mutex;
    return mutex;
}

// Use only under keyMutex. The reference is to the live state, so values are copied out before the
// lock goes.
KeyState& keyState() {
    static KeyState state;
    return state;
}

// The keyring holds no key: make one and keep it only once the keyring
// has it, so nothing is ever sealed under a key that a restart would lose.
ChatStorageResult<QByteArray> createMasterKey() {
    const std::optional<QByteArray> key = randomBytes(AES256SecureStore::kKeyLength);
    if (!key) return ChatStorageResult<QByteArray>::failure(ChatStorageError::keyringFailed);
    const QString service = AES256SecureStore::kKeychainService, account = AES256SecureStore::kKeychainAccount;
    const platform::Keychain::Status written = platform::Keychain::write(service, account, *key);
    if (written != platform::Keychain::Status::Ok) {
        return ChatStorageResult<QByteArray>::failure(storageErrorOf(written));
    }
    const platform::Keychain::Item stored = platform::Keychain::read(service, account);
    if (stored.status != platform::Keychain::Status::Ok) {
        return ChatStorageResult<QByteArray>::failure(storageErrorOf(stored.status));
    }
    // A successful read can still bring back other bytes than those written. Then neither key is
    // used, nothing is cached, and the next masterKey call starts again from what the keyring
    // holds.
    if (stored.data != *key) return ChatStorageResult<QByteArray>::failure(ChatStorageError::keyringFailed);
    return ChatStorageResult<QByteArray>::success(*key);
}

}  // namespace

const QByteArray& AES256SecureStore::magic() {
    static const QByteArray bytes("KVENC1");
    return bytes;
}

// Only a cheap test of the prefix: it proves neither that the blob is complete nor that it is
// authentic. The six magic bytes alone do not pass.
bool AES256SecureStore::isSealed(const QByteArray& bytes) {
    return bytes.size() > kMagicLength && bytes.startsWith(magic());
}

// For a 10-byte plaintext the blob is 44 bytes: magic at 0, nonce at 6, ciphertext at 18, tag at
// 28. A nonce must never be used twice with the same key, as that breaks GCM's secrecy and its
// authentication.
std::optional<QByteArray> AES256SecureStore::sealWith(const QByteArray& key, const QByteArray& nonce,
                                                      QByteArray plaintext) {
    if (key.size() != kKeyLength || nonce.size() != kNonceLength) return std::nullopt;
    const CipherContext context = newContext();
    if (!context) return std::nullopt;
    // The blob takes the plaintext's place: moved up past the magic and
    // nonce, and encrypted where it lies (GCM allows it).
    const int length = int(plaintext.size());
    QByteArray& blob = plaintext;
    blob.resize(length + kSealOverhead);
    // Taken after the resize, which may reallocate the buffer.
    unsigned char* out = bytes(blob) + kMagicLength + kNonceLength;
    // The old and new ranges overlap once the plaintext is longer than 18 bytes, hence memmove. It
    // has to come before the two copies below, which overwrite the first 18 bytes.
    std::memmove(out, blob.constData(), size_t(length));
    std::memcpy(blob.data(), magic().constData(), kMagicLength);
    std::memcpy(blob.data() + kMagicLength, nonce.constData(), kNonceLength);
    int written = 0, finished = 0;
    // The steps depend on their order: cipher, nonce length, then key and nonce, and the tag
    // exists only after the final call. An empty plaintext skips the update and still gets a tag.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        (length > 0 && EVP_EncryptUpdate(context.get(), out, &written, out, length) != 1) ||
        EVP_EncryptFinal_ex(context.get(), out + written, &finished) != 1 || written + finished != length ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, out + length) != 1) {
        return std::nullopt;
    }
    return blob;
}

std::optional<QByteArray> AES256SecureStore::openWith(const QByteArray& key, const QByteArray& blob) {
    if (key.size() != kKeyLength || !isSealed(blob)) return std::nullopt;
    const int ciphertextLength = int(blob.size()) - kMagicLength - kNonceLength - kTagLength;
    // A 20-byte blob gives -14 and is refused; one of exactly 34 bytes gives 0 and opens to an
    // empty array, which differs from nullopt.
    if (ciphertextLength < 0) return std::nullopt;
    const unsigned char* nonce = bytes(blob) + kMagicLength;
    const unsigned char* ciphertext = nonce + kNonceLength;
    // A copy, because the OpenSSL control call takes a mutable pointer and the blob is const.
    QByteArray tag = blob.right(kTagLength);
    const CipherContext context = newContext();
    if (!context) return std::nullopt;
    QByteArray plaintext(ciphertextLength, Qt::Uninitialized);
    int written = 0, finished = 0;
    // The final call compares the tag, so the tag is set before it. What the update wrote is
    // unverified until then: a wrong key or a single changed byte ends in nullopt and the buffer
    // is discarded.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        (ciphertextLength > 0 &&
         EVP_DecryptUpdate(context.get(), bytes(plaintext), &written, ciphertext, ciphertextLength) != 1) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finished) != 1) {
        return std::nullopt;
    }
    return plaintext;
}

// A held key wins over an older failure, which is not cleared when a later read succeeds. Before
// any read has ended the answer is keyringFailed.
ChatStorageResult<QByteArray> AES256SecureStore::heldKey() {
    QMutexLocker lock(&keyMutex());
    if (!keyState().key.isEmpty()) return ChatStorageResult<QByteArray>::success(keyState().key);
    return ChatStorageResult<QByteArray>::failure(keyState().failure.value_or(ChatStorageError::keyringFailed));
}

ChatStorageResult<QByteArray> AES256SecureStore::masterKey() {
    if (const ChatStorageResult<QByteArray> held = heldKey(); held.ok()) return held;
    // Read on the keyring's queue, one read after the other: two first uses
    // read (or make) the key once.
    return platform::Keychain::blocking([] {
        // Asked again because another caller's read may have filled the cache while this one
        // waited in the queue.
        if (const ChatStorageResult<QByteArray> held = heldKey(); held.ok()) return held;
        const ChatStorageResult<QByteArray> key = readMasterKey();
        // Locked only now: the check above takes the same mutex, and the keyring read may be slow.
        QMutexLocker lock(&keyMutex());
        if (key.ok()) {
            keyState().key = *key.value;
        } else {
            // Kept for heldKey to report. It does not stop later calls of masterKey, which ask the
            // keyring again.
            keyState().failure = key.error;
        }
        return key;
    });
}

// Only NotFound leads to a new key. Any other failure may hide an existing key, and writing over
// that one would leave the blobs sealed under it unreadable.
ChatStorageResult<QByteArray> AES256SecureStore::readMasterKey() {
    const platform::Keychain::Item item = platform::Keychain::read(kKeychainService, kKeychainAccount);
    switch (item.status) {
    case platform::Keychain::Status::Ok:
        // An item of another length is no key of ours, and is left as it is.
        if (item.data.size() != kKeyLength) return ChatStorageResult<QByteArray>::failure(ChatStorageError::unreadable);
        return ChatStorageResult<QByteArray>::success(item.data);
    case platform::Keychain::Status::NotFound: return createMasterKey();
    default: return ChatStorageResult<QByteArray>::failure(storageErrorOf(item.status));
    }
}

ChatStorageResult<QByteArray> AES256SecureStore::seal(QByteArray plaintext) {
    const ChatStorageResult<QByteArray> key = masterKey();
    if (!key.ok()) return key;
    const std::optional<QByteArray> nonce = randomBytes(kNonceLength);
    const std::optional<QByteArray> blob = nonce ? sealWith(*key.value, *nonce, std::move(plaintext)) : std::nullopt;
    // A failed random source or cipher is reported as keyringFailed too, so that error does not
    // always mean the keyring itself.
    if (!blob) return ChatStorageResult<QByteArray>::failure(ChatStorageError::keyringFailed);
    return ChatStorageResult<QByteArray>::success(*blob);
}

ChatStorageResult<QByteArray> AES256SecureStore::open(const QByteArray& blob) {
    // Anything under 34 bytes is refused before the key is asked for, so a truncated blob causes
    // no keyring access.
    if (!isSealed(blob) || blob.size() < kMagicLength + kNonceLength + kTagLength) {
        return ChatStorageResult<QByteArray>::failure(ChatStorageError::unreadable);
    }
    const ChatStorageResult<QByteArray> key = masterKey();
    if (!key.ok()) return key;
    const std::optional<QByteArray> plaintext = openWith(*key.value, blob);
    if (!plaintext) return ChatStorageResult<QByteArray>::failure(ChatStorageError::unreadable);
    return ChatStorageResult<QByteArray>::success(*plaintext);
}

}  // namespace vantle
