/*
 * Checks the sealed blob format and the handling of its key. The first tests hand key and nonce to
 * sealWith and openWith themselves, so the expected bytes are fixed and no keyring is needed. The
 * later ones go through seal and open, which take the key from the keyring, so each runs in a
 * process of its own and starts a TestKeyring before the first call. Through the shared service
 * and account constants a test can inspect or plant the very item the store uses.
 */
#include "chat/aes256_secure_store.h"

#include "platform/keychain.h"
#include "support/own_process.h"
#include "support/test_keyring.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

const QString kService = AES256SecureStore::kKeychainService;
const QString kAccount = AES256SecureStore::kKeychainAccount;

// The AES-256 cases of the GCM specification (McGrew and Viega) without
// additional data: key, nonce, plaintext, ciphertext, tag.
struct GcmVector {
    // All five are hex text, decoded by hex() where they are used.
    const char *key, *nonce, *plaintext, *ciphertext, *tag;
};

TEST(AES256SecureStore, SealsThePublishedGcmVectorsIntoItsBlobAndOpensThem) {
    const GcmVector vectors[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
         "530f8afbc74536b9a963b4f1c4cb738b"},
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const GcmVector& vector : vectors) {
        SCOPED_TRACE(vector.ciphertext);
        // The layout is the 6 byte magic, the 12 byte nonce, the ciphertext and the 16 byte tag,
        // with no lengths or separators. Another order would make blobs already stored unreadable.
        const QByteArray blob = "KVENC1" + hex(vector.nonce) + hex(vector.ciphertext) + hex(vector.tag);
        EXPECT_EQ(AES256SecureStore::sealWith(hex(vector.key), hex(vector.nonce), hex(vector.plaintext)), blob);
        EXPECT_EQ(AES256SecureStore::openWith(hex(vector.key), blob), hex(vector.plaintext));
    }
}

TEST(AES256SecureStore, SealsALongPlaintextInItsOwnBuffer) {
    const QByteArray key(32, '\x42');
    const QByteArray text(1 << 20, 'h');
    QByteArray plaintext;
    // Room for the magic, nonce and tag (6 + 12 + 16 = 34 bytes) lets the seal grow the array in
    // place. Without it the growth would need a new buffer and the address check below would fail.
    plaintext.reserve(text.size() + AES256SecureStore::kSealOverhead);
    plaintext.append(text);
    const char* buffer = plaintext.constData();
    const std::optional<QByteArray> blob = AES256SecureStore::sealWith(key, QByteArray(12, '\x05'),
                                                                       std::move(plaintext));
    ASSERT_TRUE(blob);
    // Both sides are char pointers, so this compares addresses and not text.
    EXPECT_EQ(blob->constData(), buffer) << "the seal copied the plaintext";
    EXPECT_EQ(blob->size(), text.size() + AES256SecureStore::kSealOverhead);
    EXPECT_EQ(AES256SecureStore::openWith(key, *blob), text);
}

TEST(AES256SecureStore, RefusesEveryFlippedBitShortBlobAndWrongMagic) {
    const QByteArray key(32, '\x42');
    const QByteArray blob = *AES256SecureStore::sealWith(key, QByteArray(12, '\x07'), "[{\"text\":\"hello\"}]");
    // 34 bytes of overhead and 18 of JSON make 52, so the loop below flips bits 48 to 415.
    ASSERT_EQ(blob.size(), 34 + 18);
    ASSERT_EQ(AES256SecureStore::openWith(key, blob), QByteArray("[{\"text\":\"hello\"}]"));
    // Every bit after the magic: nonce, ciphertext and tag.
    for (int bit = 6 * 8; bit < blob.size() * 8; ++bit) {
        QByteArray tampered = blob;
        // Bit 50, for example, is byte 6, the first of the nonce, with mask 1 << 2.
        tampered[bit / 8] = char(tampered[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_FALSE(AES256SecureStore::openWith(key, tampered)) << "bit " << bit;
    }
    // 33 bytes are one too few for magic, nonce and tag together. The others are the magic alone,
    // a different last magic byte, and a blob that lost its first byte.
    const QByteArray refused[] = {blob.left(33), QByteArray("KVENC1"), "KVENC2" + blob.mid(6), blob.mid(1)};
    for (const QByteArray& bytes : refused)
        EXPECT_FALSE(AES256SecureStore::openWith(key, bytes)) << bytes.toHex().data();
    EXPECT_FALSE(AES256SecureStore::openWith(QByteArray(32, '\x43'), blob));
    // isSealed wants the magic and at least one byte more. It does not promise that the blob
    // opens: the 7 bytes accepted below are far too short for that.
    EXPECT_FALSE(AES256SecureStore::isSealed("KVENC1"));
    EXPECT_TRUE(AES256SecureStore::isSealed("KVENC1x"));
}

TEST(AES256SecureStore, MakesItsKeyInTheKeyringOnceAndSealsWithFreshNonces) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    const ChatStorageResult<QByteArray> first = AES256SecureStore::seal("[]");
    ASSERT_TRUE(first.ok());
    // 34 bytes of overhead and the 2 of the text.
    EXPECT_EQ(first.value->size(), 36);
    const Keychain::Item stored = Keychain::read(kService, kAccount);
    ASSERT_EQ(stored.status, Keychain::Status::Ok);
    EXPECT_EQ(stored.data.size(), 32);

    const ChatStorageResult<QByteArray> second = AES256SecureStore::seal("[]");
    // Bytes 6 to 17 are the nonce. Key and text are the same in both seals, and GCM loses its
    // protection when a nonce repeats under one key.
    EXPECT_NE(first.value->mid(6, 12), second.value->mid(6, 12));
    EXPECT_EQ(AES256SecureStore::open(*first.value).value, QByteArray("[]"));
    EXPECT_EQ(AES256SecureStore::open(*second.value).value, QByteArray("[]"));
    // The keyring item is the raw AES key, with no derivation between it and the seal.
    EXPECT_EQ(AES256SecureStore::openWith(stored.data, *first.value), QByteArray("[]"));
    // Plain text is no blob: the callers that migrate it read it themselves.
    EXPECT_EQ(AES256SecureStore::open("[]").error, ChatStorageError::unreadable);
}

TEST(AES256SecureStore, UsesTheKeyTheKeyringAlreadyHolds) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    const QByteArray key(32, '\x11');
    // Planted before the store is first used, so open has to take this key and not make one.
    ASSERT_EQ(Keychain::write(kService, kAccount, key), Keychain::Status::Ok);
    const QByteArray blob = *AES256SecureStore::sealWith(key, QByteArray(12, '\x01'), "kept");
    EXPECT_EQ(AES256SecureStore::open(blob).value, QByteArray("kept"));
}

// A key is made only when the keyring says it has none: locked, gone or
// holding something else, it keeps what it has and nothing is sealed.
TEST(AES256SecureStore, MakesNoKeyWhileTheKeyringCannotSayItHasNone) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_TRUE(keyring.lock());
    EXPECT_EQ(AES256SecureStore::seal("x").error, ChatStorageError::keyringLocked);
    keyring.stop();
    EXPECT_EQ(AES256SecureStore::seal("x").error, ChatStorageError::noKeyring);
    // 6 + 28 = 34 bytes, just enough for magic, nonce and tag, so the error is about the keyring
    // and not about a short blob.
    EXPECT_EQ(AES256SecureStore::open("KVENC1" + QByteArray(28, '\0')).error, ChatStorageError::noKeyring);
    ASSERT_TRUE(keyring.start());
    // Neither refused seal may leave a key behind once the keyring is back.
    EXPECT_EQ(Keychain::read(kService, kAccount).status, Keychain::Status::NotFound);

    // 16 bytes are no AES-256 key. The seal must fail and leave the item alone, because replacing
    // it would destroy whatever the keyring held there.
    ASSERT_EQ(Keychain::write(kService, kAccount, QByteArray(16, '\x05')), Keychain::Status::Ok);
    EXPECT_EQ(AES256SecureStore::seal("x").error, ChatStorageError::unreadable);
    EXPECT_EQ(Keychain::read(kService, kAccount).data, QByteArray(16, '\x05'));
}

}  // namespace
}  // namespace vantle
