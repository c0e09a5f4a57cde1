#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace vantle::platform {

// The SMC user client's parameter structure: 80 bytes, native little-endian
// integers, passed whole in and out of every call.
struct SMCKeyData {
    std::uint32_t key = 0;
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    std::uint8_t versionBuild = 0;
    std::uint8_t versionReserved = 0;
    std::uint16_t versionRelease = 0;
    std::uint8_t padding0[2] = {};
    std::uint16_t powerLimitVersion = 0;
    std::uint16_t powerLimitLength = 0;
    std::uint32_t cpuPowerLimit = 0;
    std::uint32_t gpuPowerLimit = 0;
    std::uint32_t memPowerLimit = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataType = 0;
    std::uint8_t dataAttributes = 0;
    std::uint8_t padding1[3] = {};
    std::uint8_t result = 0;
    std::uint8_t status = 0;
    std::uint8_t data8 = 0;  // the command
    std::uint8_t padding2 = 0;
    std::uint32_t data32 = 0;
    std::uint8_t bytes[32] = {};
};
static_assert(sizeof(SMCKeyData) == 80);
static_assert(offsetof(SMCKeyData, dataSize) == 28);
static_assert(offsetof(SMCKeyData, dataType) == 32);
static_assert(offsetof(SMCKeyData, result) == 40);
static_assert(offsetof(SMCKeyData, data8) == 42);
static_assert(offsetof(SMCKeyData, data32) == 44);
static_assert(offsetof(SMCKeyData, bytes) == 48);

// The command byte values.
enum class SMCCommand : std::uint8_t { readKey = 5, keyAtIndex = 8, keyInfo = 9, keyCount = 12 };
// The only structure method of the user client.
inline constexpr std::uint32_t kSMCSelector = 2;
// Result bytes.
inline constexpr std::uint8_t kSMCSuccess = 0;
inline constexpr std::uint8_t kSMCError = 1;
inline constexpr std::uint8_t kSMCKeyNotFound = 0x84;

// "sp78" → 's' 'p' '7' '8' from the most to the least significant byte; the
// UTF-8 bytes are shifted in one by one, so longer texts keep their last four.
std::uint32_t fourCharCode(const QString& text);
// The four bytes, most significant first; a byte outside 32...126 becomes "?".
QString fourCharText(std::uint32_t code);

}  // namespace vantle::platform
