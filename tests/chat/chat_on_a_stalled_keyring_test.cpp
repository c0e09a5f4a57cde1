// The chat against a Secret Service that never answers a keyring job: the
// main thread never waits for it, and every answer it gives up on comes back
// as the keyring's failure.
#include "chat/ai_chat_model.h"
#include "chat/chat_storage_notice.h"
#include "chat/fq_ai_auth_store.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/main_thread_beat.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/stalled_secret_service.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Behaviour = test::StalledSecretService::Behaviour;
constexpr int kGivenUpWithinMs = test::StalledSecretService::kGivenUpWithinMs;

class ChatOnAStalledKeyring : public test::DefaultsSandbox, public ::testing::WithParamInterface<Behaviour> {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
    }
};

TEST_P(ChatOnAStalledKeyring, OpeningSwitchingAndSavingAKeyNeverHoldTheMainThread) {
    test::StalledSecretService service(GetParam());
    ASSERT_TRUE(service.isRunning());
    const int callLimitMs = test::StalledSecretService::callLimitMs(GetParam());
    const QString noAnswer = ChatStorageNotice::forKeys(ChatStorageError::keyringFailed);
    test::MainThreadBeat beat;

    // Opening the chat: the keys, the history's key and the hosted session
    // are asked for, one call each.
    AIChatModel model(test::offlineChat());
    FQAIAuthStore account(FQAIAuthStore::Network{});
    EXPECT_TRUE(model.keysReading());
    EXPECT_TRUE(account.sessionReading());
    EXPECT_FALSE(model.isConfigured(AIProvider::openai));
    ASSERT_TRUE(test::spinUntil([&] { return !model.keyringBusy() && !account.sessionReading(); },
                                3 * kGivenUpWithinMs + 10'000));
    EXPECT_FALSE(model.keysReading());
    EXPECT_EQ(model.keyNotice(), noAnswer);
    EXPECT_FALSE(account.isSignedIn());

    // A switch reads the other history behind the main thread's back; Save
    // Key answers once its call has waited out its limit.
    model.selectProvider(AIProvider::openai);
    model.setApiKeyDraft("sk-new");
    QSignalSpy notices(&model, &AIChatModel::keyNoticeChanged);
    QElapsedTimer clock;
    clock.start();
    model.saveKey();
    ASSERT_TRUE(model.keyringBusy());
    // Behind the other history's read: two calls.
    ASSERT_TRUE(test::spinUntil([&] { return !model.keyringBusy(); }, 2 * kGivenUpWithinMs + 10'000));
    EXPECT_GE(clock.elapsed(), callLimitMs * 95 / 100);
    EXPECT_LT(clock.elapsed(), 2 * kGivenUpWithinMs);
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(model.keyNotice(), noAnswer);
    EXPECT_EQ(model.apiKeyDraft(), "sk-new");
    EXPECT_FALSE(model.isConfigured(AIProvider::openai));

    // Without its key no history is saved, and none is asked for meanwhile.
    const int heldBefore = service.heldCalls();
    model.setMessages({ChatMessage{.role = "user", .text = "kept in memory"}});
    EXPECT_EQ(model.historyNotice(),
              ChatStorageNotice::forHistory(ChatStorageError::keyringFailed, AIProvider::openai));
    EXPECT_FALSE(model.keyringBusy());
    EXPECT_EQ(service.heldCalls(), heldBefore);
    EXPECT_LT(beat.longestGapMs(), 1000) << "the main thread waited for the keyring";
}

INSTANTIATE_TEST_SUITE_P(, ChatOnAStalledKeyring, ::testing::Values(Behaviour::halfAnswering, Behaviour::silent),
                         [](const ::testing::TestParamInfo<Behaviour>& info) { return test::nameOf(info.param); });

}  // namespace
}  // namespace vantle
