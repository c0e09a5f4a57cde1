#pragma once

#include <cstdint>

namespace vantle {

// What a key read needs to know of one SMC key.
struct CachedKey {
    std::uint32_t dataSize = 0;
    std::uint32_t dataType = 0;  // four-character code
    friend bool operator==(const CachedKey&, const CachedKey&) = default;
};

}  // namespace vantle
