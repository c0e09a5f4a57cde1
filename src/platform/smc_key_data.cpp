/*
 * Converts between short texts and 32-bit codes, with the first character in the highest byte.
 */
#include "platform/smc_key_data.h"

namespace vantle::platform {

std::uint32_t fourCharCode(const QString& text) {
    std::uint32_t code = 0;
    // Without the unsigned cast, a byte above 127 could be sign-extended and overwrite the bytes
    // already shifted in.
    for (const char byte : text.toUtf8()) code = (code << 8) | static_cast<std::uint8_t>(byte);
    return code;
}

QString fourCharText(std::uint32_t code) {
    QString text;
    text.reserve(4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(code >> shift);
        text.append(byte >= 32 && byte <= 126 ? QChar(byte) : QChar('?'));
    }
    return text;
}

}  // namespace vantle::platform
