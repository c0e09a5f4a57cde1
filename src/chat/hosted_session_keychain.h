#pragma once

#include "chat/chat_storage_result.h"
#include "chat/fq_ai_auth_session.h"

#include <optional>

namespace vantle {

// The hosted assistant's session in the keyring, one item beside the provider
// keys. Older versions kept it in clear text in the user defaults: it moves
// into the keyring once, and the clear-text copy is erased only after the
// keyring holds it (or at sign-out).
class HostedSessionKeychain {
public:
    using Stored = std::optional<FQAIAuthSession>;

    // The stored session, none when there is none, or why it cannot be read.
    // A clear-text session the keyring cannot take yet is still handed out.
    static ChatStorageResult<Stored> load();
    static std::optional<ChatStorageError> save(const FQAIAuthSession& session);
    static std::optional<ChatStorageError> remove();
    // Erases the clear-text copy of old, if any; never asks the keyring.
    static void eraseClearTextCopy();

    // The keyring item's account, and the user-defaults key of old.
    static constexpr const char* kAccount = "fernquillAI.cloud.session";

private:
    static Stored legacySession();
};

}  // namespace vantle
