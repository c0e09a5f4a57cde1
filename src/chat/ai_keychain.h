#pragma once

#include "chat/ai_provider.h"
#include "chat/chat_storage_result.h"

#include <QHash>
#include <QString>

#include <optional>

namespace vantle {

// The provider keys (and the "local" marks of enabled servers) in one keyring
// item, a sealed JSON object from raw value to key text. Read once per
// process; a read that failed is not cached, and nothing is written until a
// read has succeeded, so keys that stayed unread are never overwritten.
// Everything but `cached` waits for the keyring (see platform::Keychain).
class AIKeychain {
public:
    using Keys = QHash<QString, QString>;

    static ChatStorageResult<Keys> loadAll();
    // The keys when they have been read already; never asks the keyring.
    static std::optional<Keys> cached();
    // The stored key, nothing when absent, empty or unreadable.
    static std::optional<QString> get(AIProvider provider);
    static bool hasKey(AIProvider provider);
    // Store or forget one provider's key; the cache changes only once the
    // keyring took the new bundle.
    static std::optional<ChatStorageError> set(const QString& key, AIProvider provider);
    static std::optional<ChatStorageError> remove(AIProvider provider);

    static constexpr const char* kKeychainService = "app.kelvas.ai";
    static constexpr const char* kBundleAccount = "providers.bundle";

private:
    static std::optional<ChatStorageError> saveBundle(const Keys& keys);
    static ChatStorageResult<Keys> readBundle();
    static ChatStorageResult<Keys> migrateLegacyItems();
    static std::optional<ChatStorageError> change(AIProvider provider, const std::optional<QString>& key);
    static void keep(const Keys& keys);
};

}  // namespace vantle
