#pragma once

#include <optional>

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

// A value, or why there is none.
template <typename T>
struct ChatStorageResult {
    std::optional<T> value;
    std::optional<ChatStorageError> error;

    static ChatStorageResult success(T v) { return {std::move(v), std::nullopt}; }
    static ChatStorageResult failure(ChatStorageError e) { return {std::nullopt, e}; }
    bool ok() const { return value.has_value(); }
};

}  // namespace vantle
