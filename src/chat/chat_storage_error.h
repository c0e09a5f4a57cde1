#pragma once

namespace vantle {

// Why the chat's storage could not read or write a value. Nothing is ever
// written over a value that could not be read.
enum class ChatStorageError {
    noKeyring,      // no Secret Service on the session bus
    keyringLocked,  // the keyring is locked
    keyringFailed,  // the keyring answered with another error, or not in time
    unreadable,     // the stored value is damaged, or sealed under another key
    writeFailed,    // the history file could not be written or removed
};

}  // namespace vantle
