#include "tools/duel_room_key.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>

namespace vantle {

namespace {

// 16 MiB and about 0.1 s a guess: the 2^30 codes cost years of one core,
// while a room waits minutes for its peer.
constexpr std::uint64_t kCost = 1u << 14;
constexpr std::uint64_t kBlockSize = 8;
constexpr std::uint64_t kParallel = 1;
constexpr std::uint64_t kMaxMemory = 64u << 20;
constexpr qsizetype kSecretBytes = 32;
constexpr qsizetype kTagBytes = 12;

}  // namespace

DuelRoomKey DuelRoomKey::derive(const QString& code) {
    static const QByteArray salt = QByteArrayLiteral("kelvas-duel-room/1");
    const QByteArray password = code.toUtf8();
    QByteArray secret(kSecretBytes, '\0');
    if (EVP_PBE_scrypt(password.constData(), static_cast<size_t>(password.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<size_t>(salt.size()),
                       kCost, kBlockSize, kParallel, kMaxMemory, reinterpret_cast<unsigned char*>(secret.data()),
                       static_cast<size_t>(secret.size())) != 1) {
        // Only an allocation of 16 MiB can fail here; a weaker key would be no key.
        std::abort();
    }
    return DuelRoomKey(std::move(secret));
}

DuelRoomKey DuelRoomKey::fromSecret(const QByteArray& secret) { return DuelRoomKey(secret); }

QString DuelRoomKey::roomTag() const {
    static const QByteArray label = QByteArrayLiteral("kelvas-duel-room-name");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_secret.constData(), static_cast<int>(m_secret.size()),
         reinterpret_cast<const unsigned char*>(label.constData()), static_cast<size_t>(label.size()), mac, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), kTagBytes).toHex());
}

}  // namespace vantle
