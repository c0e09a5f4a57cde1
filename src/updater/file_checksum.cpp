#include "updater/file_checksum.h"

#include <openssl/evp.h>

#include <memory>

namespace vantle {

// OpenSSL's digest, not QCryptographicHash: Qt's SHA-256 takes its input a
// byte at a time, several times slower on a program-sized file.
std::optional<QString> sha256HexOfFile(const QString& path, qint64 maxBytes, platform::UntrustedFile::Links links) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    bool hashed = true;
    const auto read = platform::UntrustedFile::readPieces(
        path, maxBytes,
        [&](QByteArrayView piece) {
            hashed = hashed && EVP_DigestUpdate(context.get(), piece.data(), size_t(piece.size())) == 1;
        },
        links);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!read.ok() || !hashed || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

}  // namespace vantle
