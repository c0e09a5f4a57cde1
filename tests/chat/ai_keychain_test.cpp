/*
 * Checks the storage of provider API keys, which live together as one sealed JSON object in a
 * single keyring item. The tests drive it through AIKeychain and then read the keyring directly,
 * so a value held only in memory cannot pass for a stored one. They also plant older layouts,
 * damaged data and a wrong master key, and lock or stop the keyring between calls to see that no
 * stored key is lost. The master key is a separate keyring item, so either of the two can be
 * broken alone.
 */
#include "chat/ai_keychain.h"

#include "chat/aes256_secure_store.h"
#include "platform/keychain.h"
#include "support/own_process.h"
#include "support/second_run.h"
#include "support/test_keyring.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;
const QString kKeychainService = AIKeychain::kKeychainService;
const QString kBundle = AIKeychain::kBundleAccount;

// Drops the status, so a missing item is not told apart here; tests that expect none read the
// status themselves.
QByteArray storedBundle() { return Keychain::read(kKeychainService, kBundle).data; }

// Expects a bundle that is sealed and can be opened: the result is used without a check.
AIKeychain::Keys openedBundle() {
    const QByteArray plaintext = *AES256SecureStore::open(storedBundle()).value;
    AIKeychain::Keys keys;
    const QJsonObject object = QJsonDocument::fromJson(plaintext).object();
    for (auto member = object.begin(); member != object.end(); ++member)
        keys.insert(member.key(), member.value().toString());
    return keys;
}

class AIKeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::isSecondRun();  // a second run's keyring is the first run's
        ASSERT_TRUE(keyring.start());
    }
    test::TestKeyring keyring;
};

// Runs twice: the first run stores the keys and launches this same test in a new process, which
// takes the branch below and finds them with nothing in memory.
TEST_F(AIKeychainTest, KeysSurviveARestartOfTheKeyringAndOfTheProgram) {
    if (test::isSecondRun()) {
        EXPECT_EQ(AIKeychain::get(AIProvider::groq), QString("gsk-kept"));
        EXPECT_EQ(AIKeychain::get(AIProvider::ollama), QString("local"));
        EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));
        // Ends the second run here, before it could store keys or launch a further run.
        return;
    }
    const ChatStorageResult<AIKeychain::Keys> empty = AIKeychain::loadAll();
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value->isEmpty());
    // Loading from an empty keyring succeeds and writes nothing, not even an empty bundle.
    EXPECT_EQ(Keychain::read(kKeychainService, kBundle).status, Keychain::Status::NotFound);

    ASSERT_FALSE(AIKeychain::set("gsk-kept", AIProvider::groq));
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    // An empty key is stored as an entry but read back as no key: the bundle below holds "OpenAI"
    // with an empty string, and only remove() takes the entry out.
    ASSERT_FALSE(AIKeychain::set("", AIProvider::openai));
    EXPECT_FALSE(AIKeychain::get(AIProvider::openai));
    EXPECT_TRUE(AES256SecureStore::isSealed(storedBundle()));
    // Entries go by stored names, and the one for groq is spelled "Grok".
    EXPECT_EQ(openedBundle(), (AIKeychain::Keys{{"Grok", "gsk-kept"}, {"Ollama", "local"}, {"OpenAI", ""}}));

    keyring.stop();
    ASSERT_TRUE(keyring.start());
    ASSERT_FALSE(AIKeychain::remove(AIProvider::openai));
    EXPECT_EQ(openedBundle(), (AIKeychain::Keys{{"Grok", "gsk-kept"}, {"Ollama", "local"}}));
    keyring.stop();
    ASSERT_TRUE(keyring.start());
    // Zero is the second process's success; its failed expectations would show here as another
    // value.
    EXPECT_EQ(test::runSecondRun(), 0);
}

TEST_F(AIKeychainTest, MovesLegacyItemsIntoTheBundleAndDeletesThemOnlyOnceItHoldsThem) {
    const QByteArray sealedKey = *AES256SecureStore::seal("AIza-sealed").value;
    ASSERT_EQ(Keychain::write(kKeychainService, "OpenAI", "sk-plain"), Keychain::Status::Ok);
    ASSERT_EQ(Keychain::write(kKeychainService, "Gemini", sealedKey), Keychain::Status::Ok);
    // The bytes 0xff and 0xfe never occur in UTF-8, so this item cannot be taken as a key.
    ASSERT_EQ(Keychain::write(kKeychainService, "DeepSeek", "\xff\xfe not text"), Keychain::Status::Ok);

    // The unreadable third item does not fail the load: the other two are returned and moved, the
    // sealed one after being opened.
    const ChatStorageResult<AIKeychain::Keys> keys = AIKeychain::loadAll();
    const AIKeychain::Keys expected{{"OpenAI", "sk-plain"}, {"Gemini", "AIza-sealed"}};
    EXPECT_EQ(keys.value, expected);
    EXPECT_EQ(openedBundle(), expected);
    EXPECT_EQ(Keychain::read(kKeychainService, "OpenAI").status, Keychain::Status::NotFound);
    EXPECT_EQ(Keychain::read(kKeychainService, "Gemini").status, Keychain::Status::NotFound);
    // What could not be read stays where it was.
    EXPECT_EQ(Keychain::read(kKeychainService, "DeepSeek").data, QByteArray("\xff\xfe not text"));
}

TEST_F(AIKeychainTest, LegacyItemsStayWhenTheBundleCannotBeWritten) {
    // A master key of another length is no key of ours: nothing can be sealed.
    ASSERT_EQ(Keychain::write(AES256SecureStore::kKeychainService, AES256SecureStore::kKeychainAccount, "short"),
              Keychain::Status::Ok);
    ASSERT_EQ(Keychain::write(kKeychainService, "OpenAI", "sk-plain"), Keychain::Status::Ok);
    ASSERT_EQ(Keychain::write(kKeychainService, "Gemini", "AIza-plain"), Keychain::Status::Ok);

    // The old items are the only copies until a bundle is stored, so a failed seal must leave both
    // in place and no partial bundle behind.
    EXPECT_EQ(AIKeychain::loadAll().error, ChatStorageError::unreadable);
    EXPECT_EQ(Keychain::read(kKeychainService, kBundle).status, Keychain::Status::NotFound);
    EXPECT_EQ(Keychain::read(kKeychainService, "OpenAI").data, QByteArray("sk-plain"));
    EXPECT_EQ(Keychain::read(kKeychainService, "Gemini").data, QByteArray("AIza-plain"));
}

TEST_F(AIKeychainTest, APlainBundleIsReadOnceAndSealedInPlace) {
    ASSERT_EQ(Keychain::write(kKeychainService, kBundle, R"({"Anthropic":"sk-ant"})"), Keychain::Status::Ok);
    // A mere read is enough to replace the plain JSON with its sealed form in the same item.
    EXPECT_EQ(AIKeychain::get(AIProvider::anthropic), QString("sk-ant"));
    EXPECT_TRUE(AES256SecureStore::isSealed(storedBundle()));
    EXPECT_EQ(openedBundle(), (AIKeychain::Keys{{"Anthropic", "sk-ant"}}));
}

TEST_F(AIKeychainTest, ABundleThatCannotBeReadIsNeverWrittenOver) {
    // The magic makes this look sealed, so it is not tried as a plain bundle, and its 46 bytes
    // exceed the 34 of an empty sealed text.
    const QByteArray damaged = "KVENC1" + QByteArray(40, '\x33');
    ASSERT_EQ(Keychain::write(kKeychainService, kBundle, damaged), Keychain::Status::Ok);
    ASSERT_EQ(Keychain::write(kKeychainService, "OpenAI", "sk-legacy"), Keychain::Status::Ok);
    EXPECT_EQ(AIKeychain::loadAll().error, ChatStorageError::unreadable);
    // Setting or removing one key rewrites the whole bundle. Done without reading the old one
    // first, it would throw away the keys of the other providers.
    EXPECT_EQ(AIKeychain::set("sk-new", AIProvider::openai), ChatStorageError::unreadable);
    EXPECT_EQ(AIKeychain::remove(AIProvider::openai), ChatStorageError::unreadable);
    EXPECT_FALSE(AIKeychain::get(AIProvider::openai));
    EXPECT_EQ(storedBundle(), damaged);
    // Old items are not moved either while the bundle is unreadable.
    EXPECT_EQ(Keychain::read(kKeychainService, "OpenAI").data, QByteArray("sk-legacy"));
}

// A read that failed is not remembered as "no keys": once the keyring is
// back, the keys are there, and meanwhile nothing was written.
TEST_F(AIKeychainTest, ALockedOrVanishedKeyringLosesNoKey) {
    const QByteArray key(32, '\x44');
    ASSERT_EQ(Keychain::write(AES256SecureStore::kKeychainService, AES256SecureStore::kKeychainAccount, key),
              Keychain::Status::Ok);
    // Sealed with the key in hand, so that the first attempt to fetch it from the keyring happens
    // while it is locked.
    const QByteArray bundle = *AES256SecureStore::sealWith(key, QByteArray(12, '\x09'),
                                                           R"({"Gemini":"AIza-1","OpenAI":"sk-1"})");
    ASSERT_EQ(Keychain::write(kKeychainService, kBundle, bundle), Keychain::Status::Ok);

    ASSERT_TRUE(keyring.lock());
    EXPECT_EQ(AIKeychain::loadAll().error, ChatStorageError::keyringLocked);
    EXPECT_EQ(AIKeychain::set("sk-2", AIProvider::openai), ChatStorageError::keyringLocked);
    keyring.stop();
    EXPECT_EQ(AIKeychain::loadAll().error, ChatStorageError::noKeyring);
    ASSERT_TRUE(keyring.start());
    // Compares the sealed bytes and not the keys, so it also notices a rewrite with the same
    // content.
    EXPECT_EQ(storedBundle(), bundle);
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-1"));

    // Gone between a read and a write: the write fails and the keys stay as they were.
    keyring.stop();
    // The keys were read just above and are still in memory. The failed write must not change that
    // copy, or get() would return "sk-3" while the keyring holds "sk-1".
    EXPECT_EQ(AIKeychain::set("sk-3", AIProvider::openai), ChatStorageError::noKeyring);
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-1"));
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(storedBundle(), bundle);
}

}  // namespace
}  // namespace vantle
