#include "chat/hosted_session_keychain.h"

#include "chat/ai_keychain.h"
#include "chat/keychain_errors.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"

namespace vantle {

namespace {

using platform::Keychain;

const QString kService = QString::fromLatin1(AIKeychain::kKeychainService);
const QString kAccountName = QString::fromLatin1(HostedSessionKeychain::kAccount);

}  // namespace

HostedSessionKeychain::Stored HostedSessionKeychain::legacySession() {
    const std::optional<QByteArray> data = platform::UserDefaults::shared().dataValue(kAccountName);
    if (!data) return std::nullopt;
    return FQAIAuthSession::decode(*data);
}

void HostedSessionKeychain::eraseClearTextCopy() {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    if (!defaults.contains(kAccountName)) return;
    defaults.remove(kAccountName);
    // Tokens in clear text do not wait for the next coalesced write.
    defaults.flush();
}

ChatStorageResult<HostedSessionKeychain::Stored> HostedSessionKeychain::load() {
    const Keychain::Item item = Keychain::read(kService, kAccountName);
    if (item.status == Keychain::Status::Ok) {
        const Stored session = FQAIAuthSession::decode(item.data);
        if (!session) return ChatStorageResult<Stored>::failure(ChatStorageError::unreadable);
        // A move cut short between the keyring's write and the erase.
        eraseClearTextCopy();
        return ChatStorageResult<Stored>::success(session);
    }
    const Stored legacy = legacySession();
    if (item.status != Keychain::Status::NotFound) {
        // The keyring cannot take it now: used for this run, moved on a later one.
        if (legacy) return ChatStorageResult<Stored>::success(legacy);
        return ChatStorageResult<Stored>::failure(storageErrorOf(item.status));
    }
    // Moved now; a keyring that refuses it leaves the clear-text copy for a
    // later run. One that cannot be read stays as it was found.
    if (legacy) save(*legacy);
    return ChatStorageResult<Stored>::success(legacy);
}

std::optional<ChatStorageError> HostedSessionKeychain::save(const FQAIAuthSession& session) {
    const Keychain::Status written = Keychain::write(kService, kAccountName, session.encode());
    if (written != Keychain::Status::Ok) return storageErrorOf(written);
    eraseClearTextCopy();
    return std::nullopt;
}

std::optional<ChatStorageError> HostedSessionKeychain::remove() {
    // Signing out leaves no token behind, in the keyring or in clear text.
    eraseClearTextCopy();
    const Keychain::Status removed = Keychain::remove(kService, kAccountName);
    if (removed != Keychain::Status::Ok) return storageErrorOf(removed);
    return std::nullopt;
}

}  // namespace vantle
