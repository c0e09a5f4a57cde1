/*
 * Answers SMC key requests from sysfs files, so code written for the SMC call protocol can read
 * these sensors. Opening discovers the sources, and the constructor turns them into a key table
 * plus an index from key code to table position. Requests for the count, a key by position or a
 * key's type are served from that table; only reading a key touches its file, whose number is
 * parsed, divided and encoded into the key's SMC type.
 */
#include "platform/sysfs_smc_user_client.h"

#include "platform/proc_file_group.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vantle::platform {

namespace {

const std::uint32_t kFlt = fourCharCode("flt ");
const std::uint32_t kSp78 = fourCharCode("sp78");
const std::uint32_t kFpe2 = fourCharCode("fpe2");

// Must agree with the sizes encode writes: key info reports this one, a read reports encode's.
std::uint32_t sizeOf(std::uint32_t dataType) { return dataType == kFlt ? 4 : 2; }

}  // namespace

std::unique_ptr<SmcUserClient> SysfsSmcUserClient::open(const QString& root) {
    const std::vector<SmcKeyMap::Source> sources = SmcKeyMap::discover(root);
    // Null means there is nothing to serve, so callers must check the result.
    if (sources.empty()) return nullptr;
    return std::make_unique<SysfsSmcUserClient>(sources);
}

SysfsSmcUserClient::SysfsSmcUserClient(const std::vector<SmcKeyMap::Source>& sources) {
    m_keys.reserve(sources.size());
    // A family holds 62 keys: a machine of many drives or GPUs reaches far past what stays open.
    const ProcFileGroup files;
    for (const SmcKeyMap::Source& source : sources) {
        const std::uint32_t type = fourCharCode(source.dataType);
        // Inserted before the push_back, while the size still equals the position the new entry
        // will get.
        m_indexOf.insert(fourCharCode(source.key), m_keys.size());
        m_keys.push_back({fourCharCode(source.key), type, sizeOf(type), source.divisor, files.file(source.path)});
    }
}

bool SysfsSmcUserClient::encode(std::uint32_t dataType, double value, std::uint8_t* bytes, std::uint32_t& size) {
    if (!std::isfinite(value)) return false;
    if (dataType == kFlt) {
        const float f = static_cast<float>(value);
        std::uint32_t raw = 0;
        std::memcpy(&raw, &f, 4);
        // Floats go out lowest byte first, unlike the fixed-point types below: 1.0 is 0x3F800000
        // and becomes 00 00 80 3F.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
        size = 4;
        return true;
    }
    double scaled = 0;
    if (dataType == kSp78) {
        // Signed with 8 fraction bits: 42.5 becomes 10880, or 2A 80. The range ends just below
        // 128.
        scaled = std::round(value * 256);
        if (scaled < -32768 || scaled > 32767) return false;
    } else if (dataType == kFpe2) {
        // Unsigned with 2 fraction bits: 1200.25 becomes 4801, or 12 C1. The largest value is
        // 16383.75.
        scaled = std::round(value * 4);
        if (scaled < 0 || scaled > 65535) return false;
    } else {
        return false;
    }
    // Goes through a signed integer because converting a negative double directly to unsigned is
    // undefined; -1.5 in sp78 is -384 and becomes FE 80.
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int32_t>(scaled));
    bytes[0] = static_cast<std::uint8_t>(raw >> 8);
    bytes[1] = static_cast<std::uint8_t>(raw);
    size = 2;
    return true;
}

std::optional<double> SysfsSmcUserClient::readValue(Key& key) {
    const std::string_view text = text::trimmed(key.file.readAttribute());
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole trimmed text must be one integer: "12x", an empty file or an overflowing number
    // gives no value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<double>(number) / key.divisor;
}

bool SysfsSmcUserClient::callStructMethod(std::uint32_t selector, const SMCKeyData& input, SMCKeyData& output) {
    // False means just a wrong selector; every other outcome returns true and is told by
    // output.result.
    if (selector != kSMCSelector) return false;
    output = SMCKeyData{};
    output.key = input.key;
    output.data8 = input.data8;
    // The default for the cases below: an unknown key or an index past the end leaves it in place.
    output.result = kSMCKeyNotFound;
    switch (static_cast<SMCCommand>(input.data8)) {
    case SMCCommand::keyCount:
        output.data32 = static_cast<std::uint32_t>(m_keys.size());
        output.result = kSMCSuccess;
        break;
    case SMCCommand::keyAtIndex:
        if (input.data32 < m_keys.size()) {
            const Key& key = m_keys[input.data32];
            output.key = key.code;
            output.dataSize = key.dataSize;
            output.dataType = key.dataType;
            output.result = kSMCSuccess;
        }
        break;
    case SMCCommand::keyInfo:
        // Answered without reading the file, so this can succeed for a key whose read then fails.
        if (const auto it = m_indexOf.constFind(input.key); it != m_indexOf.cend()) {
            output.dataSize = m_keys[*it].dataSize;
            output.dataType = m_keys[*it].dataType;
            output.result = kSMCSuccess;
        }
        break;
    case SMCCommand::readKey:
        if (const auto it = m_indexOf.constFind(input.key); it != m_indexOf.cend()) {
            Key& key = m_keys[*it];
            std::uint8_t bytes[4] = {};
            std::uint32_t size = 0;
            const auto value = readValue(key);
            // Unreadable, garbled or out of the type's range: a failed read, never a made-up value.
            if (!value || !encode(key.dataType, *value, bytes, size) || input.dataSize > sizeof(output.bytes)) {
                output.result = kSMCError;
                break;
            }
            // Copies no more than the caller asked for, while dataSize below still reports the
            // full size: a request for 2 bytes of a float gets 2 bytes and a size of 4.
            std::memcpy(output.bytes, bytes, std::min(size, input.dataSize));
            output.dataSize = size;
            output.dataType = key.dataType;
            output.result = kSMCSuccess;
        }
        break;
    default: output.result = kSMCError; break;
    }
    return true;
}

}  // namespace vantle::platform
