#pragma once

#include "chat/chat_storage_error.h"
#include "platform/keychain.h"

namespace vantle {

// What a keyring failure means for the chat's storage.
inline ChatStorageError storageErrorOf(platform::Keychain::Status status) {
    switch (status) {
    case platform::Keychain::Status::NoService: return ChatStorageError::noKeyring;
    case platform::Keychain::Status::Locked: return ChatStorageError::keyringLocked;
    default: return ChatStorageError::keyringFailed;
    }
}

}  // namespace vantle
