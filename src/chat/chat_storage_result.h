#pragma once

#include "chat/chat_storage_error.h"

#include <optional>

namespace vantle {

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
