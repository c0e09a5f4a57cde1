/*
 * Answers SMC calls from a key list in memory, so a sensor reader can run without the hardware.
 * The command in data8 counts the keys, names the key at an index, describes a key or reads its
 * bytes. The return value only says that the selector was right; whether the key was found is in
 * out.result.
 */
#pragma once

#include "platform/smc_key_data.h"
#include "platform/smc_user_client.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vantle::test {

inline std::uint32_t code(const char* text) { return platform::fourCharCode(QString::fromLatin1(text)); }

// An SMC speaking bytes, as the hardware does: each key has a type, a size and raw data.
class FakeSmc : public platform::SmcUserClient {
public:
    struct Key {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    // Order matters: the index command goes by position, and of two entries with the same code a
    // lookup by key finds the first.
    std::vector<std::pair<std::uint32_t, Key>> keys;
    bool listKeys = true;  // false: the key count is 0

    bool callStructMethod(std::uint32_t selector, const platform::SMCKeyData& in, platform::SMCKeyData& out) override {
        if (selector != platform::kSMCSelector) return false;
        out = platform::SMCKeyData{};
        // Stands unless a case succeeds, so an unknown command, an index past the end and a
        // missing key all report this.
        out.result = platform::kSMCKeyNotFound;
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == in.key; });
        switch (in.data8) {
        case 12:
            out.data32 = listKeys ? static_cast<std::uint32_t>(keys.size()) : 0;
            out.result = 0;
            break;
        case 8:
            if (in.data32 < keys.size()) {
                out.key = keys[in.data32].first;
                out.dataType = keys[in.data32].second.type;
                out.dataSize = static_cast<std::uint32_t>(keys[in.data32].second.data.size());
                out.result = 0;
            }
            break;
        case 9:
            if (found != keys.end()) {
                out.dataType = found->second.type;
                out.dataSize = static_cast<std::uint32_t>(found->second.data.size());
                out.result = 0;
            }
            break;
        case 5:
            if (found != keys.end()) {
                // The smaller size wins, so asking for more than the key holds never reads past
                // its data.
                std::memcpy(out.bytes, found->second.data.data(),
                            std::min<size_t>(in.dataSize, found->second.data.size()));
                out.result = 0;
            }
            break;
        }
        return true;
    }
};

// Beyond sp78's range (127.99) the bytes wrap, as a faulty sensor's would.
inline std::vector<std::uint8_t> sp78(double celsius) {
    // Fixed point with 8 fraction bits, high byte first: 45.5 * 256 = 11648 = 0x2D80, so {0x2D,
    // 0x80}. The step through int32 is for negative values, which a double cannot portably convert
    // straight to an unsigned type.
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int32_t>(celsius * 256));
    return {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)};
}

}  // namespace vantle::test
