/*
 * Exercises the chat history store against a real folder and a test keyring: saving, loading,
 * migrating old data, setting damaged files aside and refusing to work without the key. Most tests
 * go through save and load, then look past the store at file bytes, permissions or a folder
 * snapshot to see what was left on disk. The fixture starts the keyring first, because sealing
 * needs a key from it. Histories come from one generator, so an expected value can be rebuilt
 * instead of kept.
 */
#include "chat/ai_chat_store.h"

#include "chat/aes256_secure_store.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "support/folder_snapshot.h"
#include "support/own_process.h"
#include "support/test_keyring.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

using History = QList<ChatMessage>;

// Messages 1 to count, the same ones on every call.
History numbered(int count) {
    // The version 5 id is a hash of the number, so message 3 has the same id on every call and
    // whole histories compare equal. Odd numbers are the user's, even ones the model's, and every
    // seventh carries the error flag, so each field takes more than one value.
    History messages;
    for (int i = 1; i <= count; ++i) {
        const QUuid id = QUuid::createUuidV5(QUuid(), QString::number(i));
        messages.append({id, i % 2 ? "user" : "model", QString::number(i), i % 7 == 0});
    }
    return messages;
}

using test::readFile;
using test::writeFile;

class AIChatStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Goes before the keyring starts. The locked keyring test counts on a process that has not
        // yet read the key, which a shared process could not promise.
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(keyring.start());
    }
    test::TestKeyring keyring;
};

TEST_F(AIChatStoreTest, KeepsTheLast200MessagesSealedInAPrivateFile) {
    // One message over the limit: of 1 to 201 the oldest is dropped, so the load below gives 2 to
    // 201, which is mid(1).
    ASSERT_FALSE(AIChatStore::save(numbered(201), AIProvider::groq).error);
    const QString path = AIChatStore::historyPath(AIProvider::groq);
    // The stored name is Grok although the enumerator is groq. Files already on disk are found by
    // this spelling, so changing it would orphan them.
    EXPECT_TRUE(path.endsWith("/Vantle/chat/kelvas.ai.history.Grok"));
    EXPECT_TRUE(AES256SecureStore::isSealed(readFile(path)));
    // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so a zero here means
    // that only the owner has access.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(AIChatStore::historyFolder()).permissions() & 0x0077, 0);
    EXPECT_EQ(AIChatStore::load(AIProvider::groq).value, numbered(201).mid(1));

    ASSERT_FALSE(AIChatStore::save({}, AIProvider::ollama).error);
    // An empty history is still sealed and written: 6 bytes of magic, 12 of nonce, 2 for the
    // encrypted "[]" and a 16-byte tag make 36.
    EXPECT_EQ(readFile(AIChatStore::historyPath(AIProvider::ollama)).size(), 36);
    EXPECT_EQ(AIChatStore::load(AIProvider::ollama).value, History());
    // Nothing was ever saved for this provider; that loads like a saved empty history, without an
    // error.
    EXPECT_EQ(AIChatStore::load(AIProvider::gemini).value, History());

    ASSERT_FALSE(AIChatStore::clear(AIProvider::ollama));
    EXPECT_FALSE(QFile::exists(AIChatStore::historyPath(AIProvider::ollama)));
    EXPECT_TRUE(QFile::exists(path));
}

// Older versions kept the history in the user defaults, plain or sealed.
TEST_F(AIChatStoreTest, MovesALegacyHistoryFromTheDefaultsIntoItsSealedFileOnce) {
    // More than the 200 a file keeps, so that the first load and the second one differ.
    const History legacy = numbered(250);
    const QByteArray plain = ChatMessage::encodeList(legacy);
    const QByteArray sealed = *AES256SecureStore::seal(ChatMessage::encodeList(numbered(3))).value;
    auto& defaults = platform::UserDefaults::shared();
    defaults.setData(AIChatStore::historyKey(AIProvider::openai), plain);
    defaults.setData(AIChatStore::historyKey(AIProvider::gemini), sealed);

    // The load that migrates returns all 250 messages, but the file it writes holds the last 200.
    // The next load therefore begins at message 51, which is mid(50).
    EXPECT_EQ(AIChatStore::load(AIProvider::openai).value, legacy);
    EXPECT_FALSE(defaults.contains(AIChatStore::historyKey(AIProvider::openai)));
    EXPECT_EQ(AIChatStore::load(AIProvider::openai).value, legacy.mid(50));
    EXPECT_EQ(AIChatStore::load(AIProvider::gemini).value, numbered(3));
    EXPECT_FALSE(defaults.contains(AIChatStore::historyKey(AIProvider::gemini)));

    // Once moved, plain text is no history any more.
    writeFile(AIChatStore::historyPath(AIProvider::openai), plain);
    // The same plain bytes were accepted from the defaults above; in the file's place they are set
    // aside as unreadable.
    EXPECT_FALSE(AIChatStore::load(AIProvider::openai).setAsidePath.isEmpty());
}

// What cannot be read now will not be read later: it goes aside whole, under
// a name of its own, and the chat goes on with a new history.
TEST_F(AIChatStoreTest, SetsEveryHistoryItCannotReadAsideAndBeginsANewOne) {
    const QByteArray good = *AES256SecureStore::seal(ChatMessage::encodeList(numbered(2))).value;
    // Sealed correctly, so it decrypts; it fails only afterwards, when the message without isError
    // is decoded.
    const QByteArray noFlag =
        *AES256SecureStore::seal(R"([{"id":"0F8E2A5C-1D7B-4E2A-9B1C-3A4D5E6F7A8B","role":"user","text":"hi"}])").value;
    // Works on a copy, so good stays intact for the other cases. With 6 bytes of magic and 12 of
    // nonce, index 8 falls in the nonce, 20 in the ciphertext and the last byte in the tag.
    auto flipped = [&good](int at) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    // Past what is read: sealed and sound, but larger than any history written.
    const QByteArray huge = good + QByteArray(AIChatStore::kMaxFileBytes, 'x');
    // Each plant puts one kind of unreadable thing at the path it is given. The short case keeps
    // 33 bytes, one fewer than the 34 that magic, nonce and tag need even with no text between
    // them.
    const struct {
        const char* name;
        std::function<void(const QString& path)> plant;
    } cases[] = {
        {"wrong magic", [&](const QString& p) { writeFile(p, "KVENC2" + good.mid(6)); }},
        {"short", [&](const QString& p) { writeFile(p, good.left(33)); }},
        {"magic alone", [&](const QString& p) { writeFile(p, "KVENC1"); }},
        {"nonce bit", [&](const QString& p) { writeFile(p, flipped(8)); }},
        {"ciphertext bit", [&](const QString& p) { writeFile(p, flipped(20)); }},
        {"tag bit", [&](const QString& p) { writeFile(p, flipped(int(good.size()) - 1)); }},
        {"message without isError", [&](const QString& p) { writeFile(p, noFlag); }},
        {"plain text", [&](const QString& p) { writeFile(p, ChatMessage::encodeList(numbered(1))); }},
        {"larger than read", [&](const QString& p) { writeFile(p, huge); }},
        {"folder", [&](const QString& p) { QDir().mkpath(p + "/inside"); }},
        {"dangling link", [&](const QString& p) { QFile::link(p + ".gone", p); }},
        {"link to a history",
         [&](const QString& p) {
             // The target is a valid history, so it is the link itself that makes the store set
             // the entry aside.
             writeFile(p + ".elsewhere", good);
             QFile::link(p + ".elsewhere", p);
         }},
    };
    const AIProvider provider = AIProvider::anthropic;
    const QString path = AIChatStore::historyPath(provider);
    for (const auto& planted : cases) {
        SCOPED_TRACE(planted.name);
        // Each case starts from an empty folder, or files set aside by the case before would turn
        // up in the snapshots.
        QDir(AIChatStore::historyFolder()).removeRecursively();
        QDir().mkpath(AIChatStore::historyFolder());
        planted.plant(path);
        test::FolderSnapshot before = test::snapshotOf(AIChatStore::historyFolder());

        const AIChatStore::Loaded loaded = AIChatStore::load(provider);
        EXPECT_FALSE(loaded.error);
        EXPECT_EQ(loaded.value, History());
        ASSERT_TRUE(loaded.setAsidePath.startsWith(path + ".unreadable-")) << loaded.setAsidePath.toStdString();
        // Moved as it was, nothing of it changed.
        const QString asideName = loaded.setAsidePath.mid(AIChatStore::historyFolder().size() + 1);
        test::FolderSnapshot after = test::snapshotOf(AIChatStore::historyFolder());
        for (auto it = before.begin(); it != before.end(); ++it) {
            QString moved = it.key();
            // Gives the name an entry should have after the move. Replacing the key inside the
            // path also covers what lies below it: "<key>/inside" from the folder case becomes
            // "<asideName>/inside".
            moved.replace(AIChatStore::historyKey(provider), asideName);
            // The link's target has the key in its name too, but it is not what gets moved, so no
            // renamed entry is expected for it.
            if (!it.key().endsWith(".elsewhere")) EXPECT_EQ(after.value(moved), it.value()) << moved.toStdString();
        }

        // The move has freed the path, so saving works again at once, even where a folder or a
        // link stood.
        ASSERT_FALSE(AIChatStore::save(numbered(1), provider).error);
        EXPECT_EQ(AIChatStore::load(provider).value, numbered(1));
        // exists() follows links and is false for a dangling one, so that case needs isSymLink().
        EXPECT_TRUE(QFileInfo::exists(loaded.setAsidePath) || QFileInfo(loaded.setAsidePath).isSymLink());
    }
}

// A chat folder linked elsewhere (a dotfiles manager's) is used as it is: its
// target's mode is not ours to change.
TEST_F(AIChatStoreTest, AChatFolderThatIsALinkKeepsItsTargetsMode) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("chat");
    ASSERT_TRUE(QDir().mkpath(target));
    // Others may read and enter, so a store that made the folder private would visibly change the
    // mode.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Read back instead of reusing the flags set above, because Qt also reports the current user's
    // bits.
    const QFileDevice::Permissions mode = QFileInfo(target).permissions();
    QDir().mkpath(QFileInfo(AIChatStore::historyFolder()).path());
    // A link cannot be created where something already stands, so the folder goes first and only
    // its parent is kept.
    QDir(AIChatStore::historyFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(target, AIChatStore::historyFolder()));

    ASSERT_FALSE(AIChatStore::save(numbered(3), AIProvider::groq).error);
    EXPECT_EQ(QFileInfo(target).permissions(), mode);
    EXPECT_TRUE(QFileInfo(AIChatStore::historyFolder()).isSymLink());
    const QString written = target + "/" + AIChatStore::historyKey(AIProvider::groq);
    // The folder's mode is left alone, but the file written into it is still private.
    EXPECT_EQ(QFileInfo(written).permissions() & 0x0077, 0);
    EXPECT_EQ(AIChatStore::load(AIProvider::groq).value, numbered(3));
}

TEST_F(AIChatStoreTest, AHistoryIsNeitherReadNorWrittenOverWhileTheKeyringIsLocked) {
    // The key is in the keyring, but this process has not read it yet.
    const QByteArray key(32, '\x21');
    ASSERT_EQ(platform::Keychain::write(AES256SecureStore::kKeychainService, AES256SecureStore::kKeychainAccount, key),
              platform::Keychain::Status::Ok);
    // sealWith takes the key directly, so the file can be made without the store fetching the key
    // from the keyring.
    writeFile(AIChatStore::historyPath(AIProvider::deepseek),
              *AES256SecureStore::sealWith(key, QByteArray(12, '\x02'), ChatMessage::encodeList(numbered(4))));
    const test::FolderSnapshot before = test::snapshotOf(AIChatStore::historyFolder());

    ASSERT_TRUE(keyring.lock());
    EXPECT_EQ(AIChatStore::load(AIProvider::deepseek).error, ChatStorageError::keyringLocked);
    // This provider has a file that could not be opened, and save answers unreadable instead of
    // replacing it. The provider without a file, further down, gets the keyring's own error.
    EXPECT_EQ(AIChatStore::save(numbered(1), AIProvider::deepseek).error, ChatStorageError::unreadable);
    keyring.stop();
    EXPECT_EQ(AIChatStore::load(AIProvider::deepseek).error, ChatStorageError::noKeyring);
    EXPECT_EQ(AIChatStore::save(numbered(1), AIProvider::openRouter).error, ChatStorageError::noKeyring);
    // A missing key is no damage: the history was neither rewritten nor set aside.
    EXPECT_EQ(test::snapshotOf(AIChatStore::historyFolder()), before);

    ASSERT_TRUE(keyring.start());
    // The earlier failures are not remembered; once the key can be read, the history loads and may
    // be saved over.
    EXPECT_EQ(AIChatStore::load(AIProvider::deepseek).value, numbered(4));
    EXPECT_FALSE(AIChatStore::save(numbered(5), AIProvider::deepseek).error);
}

}  // namespace
}  // namespace vantle
