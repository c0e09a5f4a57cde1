#pragma once

#include "chat/chat_storage_result.h"

#include <QByteArray>

namespace vantle {

// The at-rest encryption of the chat: AES-256-GCM under one master key kept in
// the desktop keyring, sealed into "KVENC1" blobs:
//   magic (6) | nonce (12, random per seal) | ciphertext (n) | tag (16)
// with no associated data. Open takes sealed blobs only: plaintext written
// before encryption existed is read by the callers that migrate it.
class AES256SecureStore {
public:
    static constexpr int kMagicLength = 6;
    static constexpr int kNonceLength = 12;
    static constexpr int kTagLength = 16;
    static constexpr int kKeyLength = 32;
    // What a seal adds to the plaintext.
    static constexpr int kSealOverhead = kMagicLength + kNonceLength + kTagLength;
    static const QByteArray& magic();

    // Seals in the plaintext's own buffer: handed over (moved) with
    // kSealOverhead bytes of spare capacity, a long one is never copied.
    static ChatStorageResult<QByteArray> seal(QByteArray plaintext);
    static ChatStorageResult<QByteArray> open(const QByteArray& blob);
    // Longer than the magic and beginning with it.
    static bool isSealed(const QByteArray& bytes);

    // The cipher alone, with the key and nonce given.
    static std::optional<QByteArray> sealWith(const QByteArray& key, const QByteArray& nonce, QByteArray plaintext);
    static std::optional<QByteArray> openWith(const QByteArray& key, const QByteArray& blob);

    // The key: the cached one, else the keyring's, else (only when the
    // keyring confirms it has none) a new one stored there first. Waits for
    // the keyring (see platform::Keychain) until it is cached.
    static ChatStorageResult<QByteArray> masterKey();
    // The cached key, else why the last read of it failed; never asks the keyring.
    static ChatStorageResult<QByteArray> heldKey();

    static constexpr const char* kKeychainService = "app.kelvas.crypto";
    static constexpr const char* kKeychainAccount = "aes256.master";

private:
    static ChatStorageResult<QByteArray> readMasterKey();
};

}  // namespace vantle
