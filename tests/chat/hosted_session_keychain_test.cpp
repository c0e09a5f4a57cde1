/*
 * Checks where the tokens of a signed-in session come to rest: in the keyring, and in no file
 * under the home directory. The first two tests plant a stored session, then make a store, which
 * reads what is there as it starts; the last signs in through the service on loopback and chats
 * with the tokens it hands out. Afterwards the tests look at the defaults, the keyring and the
 * files themselves rather than trust the store's own word. What is still pending has to be flushed
 * before a file is searched, or the disk may lag behind.
 */
#include "chat/hosted_session_keychain.h"

#include "chat/ai_keychain.h"
#include "chat/fq_ai_auth_store.h"
#include "hosted_test_bench.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "support/defaults_sandbox.h"
#include "support/file_bytes.h"
#include "support/own_process.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;

// The two tokens share no long run of text, so each can be searched for on its own.
const FQAIAuthSession kOld{
    "old-access-7f3a", "old-refresh-91c2", 4'102'444'800, {"user-1", QString("ada@example.org")}};

// Flushes first: a value set or removed a moment ago may so far be changed in memory only.
QByteArray defaultsFile() {
    platform::UserDefaults::shared().flush();
    return test::readFile(platform::UserDefaults::shared().filePath());
}

// Only the status, so an item that is there but cannot be parsed still counts as Ok, apart from
// NotFound.
Keychain::Status keyringStatus() {
    return Keychain::read(AIKeychain::kKeychainService, HostedSessionKeychain::kAccount).status;
}

// Whether `bytes` hold `secret` as it is, in hex, or in base64 at any offset
// of a longer text (the groups at either end left out, since they depend on
// the bytes around it).
bool holds(const QByteArray& bytes, const QByteArray& secret) {
    QList<QByteArray> forms{secret, secret.toHex()};
    // Base64 turns three bytes into four characters, so the same secret has three spellings, by
    // its offset modulo 3.
    for (int shift = 0; shift < 3; ++shift) {
        const QByteArray shifted = QByteArray(shift, 'x') + secret;
        for (const auto encoding : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            const QByteArray encoded = shifted.toBase64(encoding);
            // The 16 bytes of kOld's refresh token after one 'x' encode to 24 characters, of which
            // the middle 16 are kept. A secret needs 7 bytes or more: 6 encode to 8 characters,
            // and the empty form left of them is found in any text.
            forms.append(encoded.mid(4, encoded.size() - 8));
        }
    }
    for (const QByteArray& form : forms) {
        if (bytes.contains(form)) return true;
    }
    return false;
}

QStringList filesHolding(const QString& root, const QByteArray& secret) {
    QStringList found;
    // Without Hidden, dot files and what lies under dot folders would be passed over.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && holds(file.readAll(), secret)) found.append(file.fileName());
    }
    return found;
}

class HostedSessionKeychainTest : public test::DefaultsSandbox {
protected:
    // The override hides the sandbox's own SetUp, so it is called by name, and before the keyring
    // starts. A failed assertion here keeps the test body from running.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(bench.keyring.start());
    }
    test::HostedTestBench bench;
};

TEST_F(HostedSessionKeychainTest, AClearTextSessionMovesOnceAndGoesOnlyWhenTheKeyringHoldsIt) {
    platform::UserDefaults::shared().setData(FQAIAuthStore::sessionKey, kOld.encode());
    // Shows that the search does find the token while it is there, so its absence below means it
    // was erased.
    ASSERT_TRUE(holds(defaultsFile(), kOld.refreshToken.toUtf8()));

    // A locked keyring cannot take it: used as it is, kept where it was.
    ASSERT_TRUE(bench.keyring.lock());
    // The store is a temporary that dies with this statement, so the next makeStore starts afresh,
    // as a new run of the program would.
    EXPECT_EQ(bench.makeStore()->session(), kOld);
    EXPECT_TRUE(holds(defaultsFile(), kOld.refreshToken.toUtf8()));

    // Unlocked at the next login: moved, then erased.
    bench.keyring.stop();
    ASSERT_TRUE(bench.keyring.start());
    EXPECT_EQ(bench.makeStore()->session(), kOld);
    using Stored = HostedSessionKeychain::Stored;
    EXPECT_EQ(HostedSessionKeychain::load().value, std::optional<Stored>(Stored(kOld)));
    EXPECT_FALSE(platform::UserDefaults::shared().contains(FQAIAuthStore::sessionKey));
    EXPECT_FALSE(holds(defaultsFile(), kOld.refreshToken.toUtf8()));
    EXPECT_FALSE(holds(defaultsFile(), kOld.accessToken.toUtf8()));
}

TEST_F(HostedSessionKeychainTest, AnUnreadableStoredSessionSignsOutAndStaysUntilTheNextChange) {
    // This is well-formed JSON, so it is the session's own reading, not the JSON parser, that has
    // to refuse it.
    platform::UserDefaults::shared().setData(
        FQAIAuthStore::sessionKey, R"({"access_token":"a","refresh_token":"r","expires_at":1.5,"user":{"id":"u"}})");
    auto store = bench.makeStore();
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_TRUE(platform::UserDefaults::shared().contains(FQAIAuthStore::sessionKey));
    EXPECT_EQ(keyringStatus(), Keychain::Status::NotFound);
    store->signOut();
    EXPECT_FALSE(platform::UserDefaults::shared().contains(FQAIAuthStore::sessionKey));

    // The same in the keyring: signed out, the item left for the next sign-in to replace.
    ASSERT_EQ(Keychain::write(AIKeychain::kKeychainService, HostedSessionKeychain::kAccount, "{not json"),
              Keychain::Status::Ok);
    EXPECT_FALSE(bench.makeStore()->isSignedIn());
    EXPECT_EQ(keyringStatus(), Keychain::Status::Ok);
}

TEST_F(HostedSessionKeychainTest, NoTokenOrPasswordReachesAFileUnderHome) {
    DeveloperModeStore::shared().setVerboseLogging(true);
    const QString password = "s3cret-pass-phrase";
    bench.service.addAccount("ada@example.org", password);
    // Shorter than the 31 seconds the clock is moved on below, so by then the token has run out.
    bench.service.lifetimeSeconds = 30;
    auto store = bench.makeStore();
    ASSERT_TRUE(test::HostedTestBench::signIn(*store, "ada@example.org", password));
    // A chat that refreshes first, one the service refuses, a sign-out and a sign-in again.
    AIChatModel model(bench.chatNetwork(*store));
    model.selectProvider(AIProvider::fernquill);
    model.setInputText("How do I install Vantle?");
    model.send();
    ASSERT_TRUE(test::spinUntil([&model] { return !model.isLoading(); }, 60'000));
    // With the sessions revoked and the token overdue, the second chat cannot get a new one, which
    // leaves the store signed out.
    bench.service.revokeSessions("ada@example.org");
    bench.clockOffset = 31;
    model.setInputText("And then?");
    model.send();
    ASSERT_TRUE(test::spinUntil([&model] { return !model.isLoading(); }, 60'000));
    EXPECT_FALSE(store->isSignedIn());
    bench.clockOffset = 0;
    ASSERT_TRUE(test::HostedTestBench::signIn(*store, "ada@example.org", password));
    store->signOut();
    ASSERT_TRUE(test::HostedTestBench::signIn(*store, "ada@example.org", password));
    DeveloperModeStore::shared().log("a line the test is sure to have written");
    DeveloperModeStore::shared().flushLog();
    platform::UserDefaults::shared().flush();

    // Three sign-ins and the first chat's refresh, at an access and a refresh token each, come to
    // (3 + 1) * 2 = 8. It also keeps the loop below from passing over an empty list.
    ASSERT_GE(bench.service.issuedTokens().size(), 8);
    // The log line must be found first: it proves that the walk reaches the files the program
    // writes.
    ASSERT_FALSE(filesHolding(qEnvironmentVariable("HOME"), "a line the test is sure to have written").isEmpty());
    for (const QByteArray& token : bench.service.issuedTokens()) {
        EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), token), QStringList()) << token.constData();
    }
    EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), password.toUtf8()), QStringList());
    EXPECT_EQ(bench.service.problems(), QStringList());
    DeveloperModeStore::shared().setVerboseLogging(false);
}

}  // namespace
}  // namespace vantle
