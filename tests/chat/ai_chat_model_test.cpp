/*
 * Drives the chat model with a keyring of the test's own and checks what reaches the keyring, the
 * history files and the settings. A model is usable before the keyring has answered, so tests call
 * keyringSettled before they check keys or a starting history, except where that gap is what they
 * test. Restart tests use two runs of one body: the first stores its state, restarts the keyring
 * and calls runSecondRun, and the second takes the isSecondRun branch near the top.
 */
#include "chat/ai_chat_model.h"

#include "chat/ai_chat_store.h"
#include "chat/ai_keychain.h"
#include "chat/aes256_secure_store.h"
#include "platform/keychain.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"
#include "support/event_loop.h"
#include "support/folder_snapshot.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/second_run.h"
#include "support/test_keyring.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

using platform::Keychain;

// The id is left to the default, so tests that compare messages across a reload build them with
// fixed ids instead.
ChatMessage line(const char* text) { return ChatMessage{.role = "user", .text = text}; }

// Every model test has a keyring of its own, so nothing it does can reach
// (or start) another one; most tests start it.
class AIChatModelTest : public ::testing::Test {
protected:
    // Covers every test of the fixture, so their bodies need no own-process line.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::isSecondRun();
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }
    // Not started by SetUp: a test that leaves it stopped sees a machine without a keyring.
    test::TestKeyring keyring;
};

TEST_F(AIChatModelTest, StartsWithTheStoredProviderAndTheUsableKeys) {
    ASSERT_TRUE(keyring.start());
    // set gives back an error, so false means stored. It takes "local" for any of these providers;
    // it is the model that later counts it as no key for a cloud provider.
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::openai));
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    // Stored as "sk-ant": the outer white space goes, and so does the Bearer prefix in whatever
    // case.
    ASSERT_FALSE(AIKeychain::set("  BEARER  sk-ant \n", AIProvider::anthropic));
    // "Grok" is the stored spelling for AIProvider::groq. The loop at the end shows that "Groq" is
    // not recognised.
    SettingsKeys::aiProvider.set("Grok");

    AIChatModel model(test::offlineChat());
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_EQ(model.selectedProvider(), AIProvider::groq);
    EXPECT_TRUE(model.showKeyEditor());
    EXPECT_EQ(model.keys(),
              (QHash<AIProvider, QString>{{AIProvider::ollama, "local"}, {AIProvider::anthropic, "sk-ant"}}));
    // The useless "local" is removed from the keyring too, not just left out of the model's map.
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));
    EXPECT_EQ(Keychain::read(AIKeychain::kKeychainService, AIKeychain::kBundleAccount).status, Keychain::Status::Ok);
    EXPECT_EQ(model.usableKey(AIProvider::anthropic), QString("sk-ant"));
    // "local" is a full key for ollama. lmStudio has nothing stored and so is not configured,
    // while fernquillCode counts as configured without any key.
    EXPECT_TRUE(model.isConfigured(AIProvider::ollama));
    EXPECT_FALSE(model.isConfigured(AIProvider::lmStudio));
    EXPECT_TRUE(model.isConfigured(AIProvider::fernquillCode));
    // A missing key is reported by kind of provider: a cloud one needs an API key, a local one is
    // not configured. With a usable key the status stays at its initial value.
    EXPECT_EQ(model.status(AIProvider::groq).state, AIConnectionState::needsApiKey);
    EXPECT_EQ(model.status(AIProvider::lmStudio).state, AIConnectionState::notConfigured);
    EXPECT_EQ(model.status(AIProvider::anthropic), AIProviderStatus::initial());
    EXPECT_TRUE(model.keyNotice().isEmpty());
    EXPECT_TRUE(model.historyNotice().isEmpty());

    // The stored name must match exactly; anything else falls back to fernquill instead of leaving
    // the model without a provider.
    for (const char* stored : {"Groq", "", "openai"}) {
        SettingsKeys::aiProvider.set(stored);
        EXPECT_EQ(AIChatModel(test::offlineChat()).selectedProvider(), AIProvider::fernquill) << stored;
    }
}

TEST_F(AIChatModelTest, SavesAndRemovesKeysOfTheSelectedProvider) {
    ASSERT_TRUE(keyring.start());
    AIChatModel model(test::offlineChat());
    model.selectProvider(AIProvider::openai);
    // For a cloud provider a blank draft saves nothing and stays as typed. For lmStudio, further
    // down, an empty draft does save.
    model.setApiKeyDraft("  ");
    model.saveKey();
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_TRUE(model.showKeyEditor());
    EXPECT_EQ(model.apiKeyDraft(), "  ");

    // A key with a line break inside is refused, and the draft stays to be mended.
    model.setApiKeyDraft("sk-one\nsk-two");
    model.saveKey();
    // The refusal is there when saveKey returns, so nothing is waited for.
    EXPECT_FALSE(model.keyNotice().isEmpty());
    // The notice must not repeat the key. Both halves of the draft begin with "sk-", so one search
    // finds either.
    EXPECT_FALSE(model.keyNotice().contains("sk-"));
    EXPECT_EQ(model.apiKeyDraft(), "sk-one\nsk-two");
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));

    model.setApiKeyDraft(" Bearer sk-good ");
    model.saveKey();
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_TRUE(model.keyNotice().isEmpty());
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-good"));
    EXPECT_EQ(model.usableKey(AIProvider::openai), QString("sk-good"));
    EXPECT_FALSE(model.showKeyEditor());
    // The draft is cleared once the key is stored; after a refusal it is kept.
    EXPECT_EQ(model.apiKeyDraft(), "");

    model.selectProvider(AIProvider::lmStudio);
    EXPECT_TRUE(model.showKeyEditor());
    // The draft is empty after the save above. A local provider needs no secret, so "local" is
    // stored to mark it as configured.
    model.saveKey();
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_EQ(AIKeychain::get(AIProvider::lmStudio), QString("local"));
    EXPECT_TRUE(model.isConfigured(AIProvider::lmStudio));

    model.selectProvider(AIProvider::gemini);
    model.setApiKeyDraft("AIza-1");
    // Deliberately not waited for: the removal below must take effect after this save, or the key
    // would be back in the keyring at the end.
    model.saveKey();
    model.setMessages({line("hello")});
    model.setInputText("draft");
    // Taken before the removal, so the check time below can only pass if removeKey set a new one.
    const QDateTime before = QDateTime::currentDateTime();
    model.removeKey();
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::gemini));
    EXPECT_EQ(model.status(AIProvider::gemini).state, AIConnectionState::needsApiKey);
    EXPECT_GE(*model.status(AIProvider::gemini).lastCheck, before);
    // Removing a key also ends the conversation: messages, input text and the stored history go
    // with it.
    EXPECT_TRUE(model.messages().isEmpty());
    EXPECT_EQ(model.inputText(), "");
    EXPECT_TRUE(model.showKeyEditor());
    // An empty list and not an error: the history reads as cleared, not as damaged.
    EXPECT_EQ(AIChatStore::load(AIProvider::gemini).value, QList<ChatMessage>());
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-good"));
}

TEST_F(AIChatModelTest, EachProviderKeepsItsTranscriptAcrossARestart) {
    ASSERT_TRUE(keyring.start());
    // Fixed ids, because the second run builds these messages anew and compares them with the
    // loaded ones.
    const ChatMessage asked{QUuid("{11111111-2222-4333-8444-555555555555}"), "user", "asked OpenAI", false};
    const ChatMessage answered{QUuid("{66666666-7777-4888-9999-aaaaaaaaaaaa}"), "model", "Groq answered", true};
    if (test::isSecondRun()) {
        AIChatModel model(test::offlineChat());
        ASSERT_TRUE(test::keyringSettled(model));
        // groq was the last provider selected in the first run, so the restart comes back to it
        // and to its transcript.
        EXPECT_EQ(model.selectedProvider(), AIProvider::groq);
        EXPECT_EQ(model.messages(), QList<ChatMessage>{answered});
        model.selectProvider(AIProvider::openai);
        EXPECT_EQ(model.messages(), QList<ChatMessage>{asked});
        return;
    }
    AIChatModel model(test::offlineChat());
    ASSERT_TRUE(test::keyringSettled(model));
    model.selectProvider(AIProvider::openai);
    model.setMessages({asked});
    model.selectProvider(AIProvider::groq);
    EXPECT_TRUE(model.messages().isEmpty());
    model.setMessages({answered});

    QSignalSpy changes(&model, &AIChatModel::messagesChanged);
    const test::FolderSnapshot stored = test::snapshotOf(AIChatStore::historyFolder());
    // Selecting the provider that is already selected must neither signal a change nor touch the
    // history files.
    model.selectProvider(AIProvider::groq);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(test::snapshotOf(AIChatStore::historyFolder()), stored);

    // The second run finds only what outlives a restart of the keyring.
    keyring.stop();
    ASSERT_TRUE(keyring.start());
    // Failures of the second run reach this one through its result, where 0 means that it passed.
    EXPECT_EQ(test::runSecondRun(), 0);
}

// The stored keys come after the start. A key saved before they come is
// stored after them, beside them, and the purge of a stored key that is none
// ("local" for a cloud provider) does not take the new one with it.
TEST_F(AIChatModelTest, AKeySavedWhileTheKeysAreReadIsStoredBesideThem) {
    ASSERT_TRUE(keyring.start());
    if (test::isSecondRun()) {
        AIChatModel model(test::offlineChat());
        // Makes sure that the test is inside the gap. Had the keys been read already, the rest
        // would prove nothing.
        ASSERT_TRUE(model.keysReading());
        model.selectProvider(AIProvider::openai);
        EXPECT_TRUE(model.showKeyEditor());
        model.setApiKeyDraft("sk-new");
        // Saved while the stored "local" for the same provider is still to be read and purged. The
        // purge has to come first or spare the new value, or "sk-new" would vanish.
        model.saveKey();
        ASSERT_TRUE(test::keyringSettled(model));
        EXPECT_TRUE(model.keyNotice().isEmpty());
        EXPECT_EQ(model.keys(),
                  (QHash<AIProvider, QString>{{AIProvider::anthropic, "sk-ant"}, {AIProvider::openai, "sk-new"}}));
        EXPECT_FALSE(model.showKeyEditor());
        EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-new"));
        EXPECT_EQ(AIKeychain::get(AIProvider::anthropic), QString("sk-ant"));
        return;
    }
    ASSERT_FALSE(AIKeychain::set("sk-ant", AIProvider::anthropic));
    // The entry to be purged, under the same provider that gets the new key in the second run.
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::openai));
    keyring.stop();
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(test::runSecondRun(), 0);
}

// A history comes after the start too, and nothing done before it comes is
// lost to it or loses it: what is said follows it and is saved with it, also
// once its provider is left; a clearing empties it.
const ChatMessage kAskedBefore{QUuid("{21111111-2222-4333-8444-555555555555}"), "user", "asked before", false};
// Set while the stored history is still unread, so it has to end up behind kAskedBefore and not in
// its place.
const ChatMessage kSaidMeanwhile{QUuid("{31111111-2222-4333-8444-555555555555}"), "user", "said meanwhile", false};

// meanwhile runs between the start of the model and the arrival of the history. shown is what the
// model lists afterwards for the provider then selected; stored is what the openai history holds,
// whichever provider that is.
struct MeanwhileCase {
    const char* name;
    std::function<void(AIChatModel&)> meanwhile;
    QList<ChatMessage> shown;
    QList<ChatMessage> stored;
};
// Named in the output by its case.
void PrintTo(const MeanwhileCase& c, std::ostream* out) { *out << c.name; }

// Takes the own process and the keyring from AIChatModelTest and adds the parameter.
class WhileTheHistoryIsRead : public AIChatModelTest, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(WhileTheHistoryIsRead, NothingDoneIsLost) {
    ASSERT_TRUE(keyring.start());
    if (test::isSecondRun()) {
        AIChatModel model(test::offlineChat());
        ASSERT_TRUE(model.keyringBusy());
        ASSERT_TRUE(model.messages().isEmpty()) << "the history was read before the start returned";
        // The model still lists nothing here, so each action works on an empty transcript although
        // one message is stored.
        GetParam().meanwhile(model);
        ASSERT_TRUE(test::keyringSettled(model));
        EXPECT_EQ(model.messages(), GetParam().shown);
        EXPECT_TRUE(model.historyNotice().isEmpty());
        // Loaded for openai even in the case that has moved on to groq, since the message was said
        // to openai.
        EXPECT_EQ(AIChatStore::load(AIProvider::openai).value, GetParam().stored);
        return;
    }
    // The first run leaves openai selected with one stored message, so the second starts by
    // reading exactly that history.
    AIChatModel model(test::offlineChat());
    ASSERT_TRUE(test::keyringSettled(model));
    model.selectProvider(AIProvider::openai);
    model.setMessages({kAskedBefore});
    keyring.stop();
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(test::runSecondRun(), 0);
}

// The first two cases store the same two messages and differ only in what is shown, as groq has no
// history of its own. The third must also drop the message that was not yet read when the chat was
// cleared.
INSTANTIATE_TEST_SUITE_P(
    , WhileTheHistoryIsRead,
    ::testing::Values(MeanwhileCase{"Said",
                                    [](AIChatModel& model) { model.setMessages({kSaidMeanwhile}); },
                                    {kAskedBefore, kSaidMeanwhile},
                                    {kAskedBefore, kSaidMeanwhile}},
                      MeanwhileCase{"SaidAndLeft",
                                    [](AIChatModel& model) {
                                        model.setMessages({kSaidMeanwhile});
                                        // Leaves before the history has come. The joined list must
                                        // still be saved for openai, and must not appear under
                                        // groq.
                                        model.selectProvider(AIProvider::groq);
                                    },
                                    {},
                                    {kAskedBefore, kSaidMeanwhile}},
                      MeanwhileCase{"Cleared", [](AIChatModel& model) { model.clearChat(); }, {}, {}}),
    [](const ::testing::TestParamInfo<MeanwhileCase>& info) { return info.param.name; });

TEST_F(AIChatModelTest, AHistoryThatCannotBeReadIsSetAsideAndTheChatSaysWhere) {
    ASSERT_TRUE(keyring.start());
    // No provider is stored, so the model starts with fernquill and reads this file first.
    const QString path = AIChatStore::historyPath(AIProvider::fernquill);
    QDir().mkpath(AIChatStore::historyFolder());
    // The magic is right and the 66 bytes exceed the 34 of overhead, so this is neither plain text
    // nor a blob cut short.
    const QByteArray damaged = "KVENC1" + QByteArray(60, '\x5a');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    // Closed before the model is made, so that all bytes are in the file when it is read.
    file.close();

    AIChatModel model(test::offlineChat());
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_TRUE(model.messages().isEmpty());
    const QString notice = model.historyNotice();
    const QStringList aside = QDir(AIChatStore::historyFolder())
                                  .entryList({AIChatStore::historyKey(AIProvider::fernquill) + ".unreadable-*"});
    // Exactly one file: the damaged history is moved once, under a name whose ending varies.
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = AIChatStore::historyFolder() + "/" + aside.first();
    EXPECT_EQ(notice, "The fq.AI chat history could not be read. It was set aside as " + asidePath +
                          ", and a new history begins.");
    QFile kept(asidePath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Set aside byte for byte, so nothing that might still be recovered is lost.
    EXPECT_EQ(kept.readAll(), damaged);

    // The chat goes on, saved, and what was done stays said until read.
    model.setMessages({line("new")});
    EXPECT_EQ(AIChatStore::load(AIProvider::fernquill).value->size(), 1);
    EXPECT_EQ(model.historyNotice(), notice);
    // Created after the notice appeared, so it counts the dismissal alone.
    QSignalSpy noticeChanges(&model, &AIChatModel::historyNoticeChanged);
    model.dismissHistoryNotice();
    EXPECT_TRUE(model.historyNotice().isEmpty());
    EXPECT_EQ(noticeChanges.count(), 1);
    // Leaving and coming back must not bring up the dismissed notice again, nor lose the message
    // saved since.
    model.selectProvider(AIProvider::ollama);
    model.selectProvider(AIProvider::fernquill);
    EXPECT_TRUE(model.historyNotice().isEmpty());
    EXPECT_EQ(model.messages().size(), 1);
}

TEST_F(AIChatModelTest, WithoutAKeyringTheChatSaysSoAndStoresNothing) {
    // The keyring is left stopped on purpose until the checks at the end.
    AIChatModel model(test::offlineChat());
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_TRUE(model.keyNotice().startsWith("Keys cannot be stored"));
    model.selectProvider(AIProvider::openai);
    model.setApiKeyDraft("sk-unsaved");
    model.saveKey();
    ASSERT_TRUE(test::keyringSettled(model));
    EXPECT_TRUE(model.keyNotice().startsWith("Keys cannot be stored"));
    // The draft is the only copy of a key that could not be stored, so it must not be cleared.
    EXPECT_EQ(model.apiKeyDraft(), "sk-unsaved");
    EXPECT_FALSE(model.usableKey(AIProvider::openai));
    model.setMessages({line("unsaved")});
    EXPECT_TRUE(model.historyNotice().contains("no keyring"));
    // There is no fallback to an unsealed file when no key can be had for sealing.
    EXPECT_FALSE(QFile::exists(AIChatStore::historyPath(AIProvider::openai)));
    // Unsaved, a session still keeps no more than a history would.
    QList<ChatMessage> longer;
    // The <= makes one message more than the limit. With a limit of N the texts run from 0 to N,
    // and the model drops the oldest, 0.
    for (int i = 0; i <= AIChatStore::kMaxMessages; ++i) longer.append(line(QByteArray::number(i).constData()));
    model.setMessages(longer);
    EXPECT_EQ(model.messages(), longer.sliced(1));
    EXPECT_TRUE(model.historyNotice().contains("no keyring"));

    // Started only now, to see that the failed saves left nothing behind, neither keys nor a key
    // for sealing histories.
    ASSERT_TRUE(keyring.start());
    for (const QString& account : {QString(AIKeychain::kBundleAccount), QString("OpenAI")}) {
        EXPECT_EQ(Keychain::read(AIKeychain::kKeychainService, account).status, Keychain::Status::NotFound);
    }
    EXPECT_EQ(Keychain::read(AES256SecureStore::kKeychainService, AES256SecureStore::kKeychainAccount).status,
              Keychain::Status::NotFound);
}

TEST_F(AIChatModelTest, NoKeyOrMessageLandsOnDiskReadable) {
    ASSERT_TRUE(keyring.start());
    const QByteArray key = "sk-proj-SECRET-7f3a91";
    const QByteArray message = "message-private-9c1d27";
    {
        // The inner scope ends the model before the search, so anything written at its destruction
        // is searched too.
        AIChatModel model(test::offlineChat());
        ASSERT_TRUE(test::keyringSettled(model));
        model.selectProvider(AIProvider::openai);
        model.setApiKeyDraft(key);
        model.saveKey();
        ASSERT_TRUE(test::keyringSettled(model));
        model.setMessages({line(message.constData()), ChatMessage{.role = "model", .text = "reply"}});
        model.selectProvider(AIProvider::fernquill);
        model.setMessages({line(message.constData())});
    }
    // Settings still in memory would escape the search, so they are written out first.
    defaults().flush();
    // Without this the search could pass simply because no history was written.
    ASSERT_TRUE(QFile::exists(AIChatStore::historyPath(AIProvider::openai)));
    // The base64 forms catch a secret that was merely encoded and not encrypted.
    for (const QByteArray& secret : {key, message, key.toBase64(), message.toBase64()}) {
        for (const QString& folder :
             {platform::Paths::configHome(), platform::Paths::dataHome(), platform::Paths::home()}) {
            EXPECT_EQ(test::filesContaining(folder, secret), QStringList()) << secret.constData();
        }
    }
}

TEST_F(AIChatModelTest, ChoosesModelsAndSearchesTheOpenRouterList) {
    ASSERT_TRUE(keyring.start());
    AIChatModel model(test::offlineChat());
    EXPECT_EQ(model.currentModel(), QString::fromUtf8("Ultra \u00B7 48K context"));
    // A blank name is not taken, so the default model stays.
    model.setGroqModel("  \n");
    EXPECT_EQ(model.groqModel(), "llama-3.3-70b-versatile");
    model.setGroqModel(" compound ");
    model.setOpenRouterModel("openai/gpt-4o");
    model.selectProvider(AIProvider::groq);
    EXPECT_EQ(model.currentModel(), "compound");
    model.selectProvider(AIProvider::openRouter);
    EXPECT_EQ(model.currentModel(), "openai/gpt-4o");
    EXPECT_EQ(SettingsKeys::aiGroqModel.stored(), QString("compound"));
    // A second model reads the choice back from the settings, not from the first one.
    EXPECT_EQ(AIChatModel(test::offlineChat()).openRouterModel(), "openai/gpt-4o");

    // The search ignores outer spaces and case, so " GPT " finds both ids; they come in the order
    // of the list.
    model.setOpenRouterModelSearch(" GPT ");
    QStringList found;
    for (const OpenRouterModelChoice& choice : model.filteredOpenRouterModels()) found << choice.id;
    EXPECT_EQ(found, QStringList({"openai/gpt-4o-mini", "openai/gpt-4o"}));
    // Typed on a Turkish keyboard with caps lock: its capital i is "İ".
    model.setOpenRouterModelSearch(QString::fromUtf8("GPT-4O-MİNİ"));
    // Unicode lower-cases "İ" to an i with a combining dot, which does not equal the plain i of
    // "mini". Lower-casing alone would therefore find nothing here.
    ASSERT_EQ(model.filteredOpenRouterModels().size(), 1);
    EXPECT_EQ(model.filteredOpenRouterModels().constFirst().id, "openai/gpt-4o-mini");
    // An id without a known label is shown as it is.
    EXPECT_EQ(model.openRouterModelLabel("vendor/unknown"), "vendor/unknown");
    EXPECT_EQ(model.openRouterModelLabel("openrouter/auto"), "openrouter/auto");
}

TEST_F(AIChatModelTest, ACopiedMessageStaysMarkedForItsOwnTime) {
    ASSERT_TRUE(keyring.start());
    AIChatModel model(test::offlineChat());
    QGuiApplication::clipboard()->setText("before");
    // An empty message leaves the clipboard alone and marks nothing.
    model.copyMessage(ChatMessage{.role = "model", .text = ""});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_FALSE(model.copiedMessageID());

    const ChatMessage first{.role = "model", .text = "first"}, second{.role = "model", .text = "second"};
    model.copyMessage(first);
    EXPECT_EQ(model.copiedMessageID(), first.id);
    // Lets part of the first mark's time run out. If the second copy did not start the time
    // afresh, its mark would end about 500 ms early and fail the last check.
    test::spinFor(500);
    model.copyMessage(second);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "second");
    // The 5000 ms only limit how long a failing test waits.
    ASSERT_TRUE(test::spinUntil([&] { return !model.copiedMessageID(); }, 5000));
    // The clock starts just after the copy and so reads slightly less than the mark's real time;
    // the 20 ms allow for that.
    EXPECT_GE(sinceSecond.elapsed(), AIChatModel::kCopiedMarkMs - 20);
}

}  // namespace
}  // namespace vantle
