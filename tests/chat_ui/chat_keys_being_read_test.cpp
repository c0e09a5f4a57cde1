// The chat opened while the keyring takes its time: until it answers, no key
// setup is offered (a key typed then might be one already saved) and the
// picker's dots say the keys are being read. An answer within the keyring's
// time limit brings the chat with its saved key; a later one, the keyring's
// failure, said on the setup.
#include "chat/ai_chat_model.h"
#include "chat/ai_keychain.h"
#include "chat/chat_storage_notice.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/ai_chat_view.h"
#include "chat_ui/ai_provider_picker.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/inline_key_setup.h"
#include "chat_ui/provider_chip.h"
#include "chat_ui/provider_status_indicator.h"
#include "platform/keychain.h"
#include "settings/settings_keys.h"
#include "support/event_loop.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/test_keyring.h"
#include "support/view_test_support.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace vantle {
namespace {

struct Answer {
    const char* name;
    int afterMs;
    bool keyArrives;
};
void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

class ChatWhileTheKeysAreRead : public test::ViewTest, public ::testing::WithParamInterface<Answer> {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        ASSERT_TRUE(keyring.start());
        // Saved by an earlier build, as one item of its own: this process has read no keys yet.
        ASSERT_EQ(platform::Keychain::write(AIKeychain::kKeychainService, rawValue(AIProvider::openai), "sk-saved"),
                  platform::Keychain::Status::Ok);
        SettingsKeys::aiProvider.set(rawValue(AIProvider::openai));
    }
    void TearDown() override {
        view.reset();
        account.reset();
        model.reset();
        test::ViewTest::TearDown();
    }

    // What the view offers now, while the keys are still being read; empty when all is as it should be.
    std::string readingProblem() const {
        if (!view->isShowingSetup()) return "the chat is shown without its key";
        InlineKeySetup* setup = view->setupPage();
        if (setup->titleLabel()->text() != "Reading saved keys\u2026")
            return "title: " + setup->titleLabel()->text().toStdString();
        if (!setup->keyPlate()->isHidden()) return "the key field is offered";
        if (!setup->saveButton()->isHidden()) return "Save Key is offered";
        const auto state = [&](AIProvider provider) {
            return setup->picker()->chip(provider)->indicator()->status().state;
        };
        if (state(AIProvider::openai) != AIConnectionState::readingKey)
            return "OpenAI's dot: " + rawValue(state(AIProvider::openai)).toStdString();
        if (state(AIProvider::ollama) != AIConnectionState::readingKey)
            return "Ollama's dot: " + rawValue(state(AIProvider::ollama)).toStdString();
        if (state(AIProvider::fernquill) == AIConnectionState::readingKey) return "the plate waits for a key";
        return {};
    }

    void screenshot(const QString& name) {
        for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
            DisplayPreferencesStore::shared().setAppearanceMode(mode);
            test::settleLayouts();
            const QString suffix = mode == AppAppearanceMode::light ? "-light.png" : "-dark.png";
            EXPECT_FALSE(test::saveWidgetArtifact(view.get(), name + suffix).isEmpty());
        }
    }

    test::TestKeyring keyring;
    std::unique_ptr<AIChatModel> model;
    std::unique_ptr<FQAIAuthStore> account;
    std::unique_ptr<AIChatView> view;
};

TEST_P(ChatWhileTheKeysAreRead, NoSetupIsOfferedUntilTheKeyringAnswersThenItsAnswerShows) {
    const Answer answer = GetParam();
    ASSERT_TRUE(keyring.pause());
    QElapsedTimer paused;
    paused.start();
    model = std::make_unique<AIChatModel>(test::offlineChat());
    FQAIAuthStore::Network network;
    network.endpoint = QUrl(QStringLiteral("http://127.0.0.1:9"));
    account = std::make_unique<FQAIAuthStore>(network);
    view = std::make_unique<AIChatView>(*model, *account, true);
    view->resize(360, 540);
    view->show();
    ASSERT_TRUE(model->keysReading());
    EXPECT_EQ(readingProblem(), "");
    EXPECT_FALSE(view->setupPage()->hintLabel()->text().isEmpty());
    screenshot(QStringLiteral("chat-keys-reading"));

    // Watched at every turn of the loop until the keyring answers.
    std::string problem;
    const bool answered = test::spinUntil(
        [&] {
            if (paused.isValid() && paused.elapsed() >= answer.afterMs) {
                keyring.resume();
                paused.invalidate();
            }
            if (model->keysReading() && problem.empty()) problem = readingProblem();
            return !model->keysReading();
        },
        30'000);
    keyring.resume();
    ASSERT_TRUE(answered);
    EXPECT_EQ(problem, "") << "while the keys were read";

    InlineKeySetup* setup = view->setupPage();
    if (answer.keyArrives) {
        EXPECT_FALSE(view->isShowingSetup());
        EXPECT_TRUE(model->isConfigured(AIProvider::openai));
        EXPECT_EQ(model->keyNotice(), "");
        return;
    }
    // Given up on: the setup is offered, with the keyring's failure under it.
    const QString failure = ChatStorageNotice::forKeys(ChatStorageError::keyringFailed);
    ASSERT_TRUE(view->isShowingSetup());
    EXPECT_EQ(setup->titleLabel()->text(), "Set up OpenAI");
    EXPECT_FALSE(setup->saveButton()->isHidden());
    EXPECT_EQ(setup->keysStateLabel()->text(), failure);
    EXPECT_FALSE(setup->keysStateLabel()->isHidden());
    EXPECT_EQ(setup->picker()->chip(AIProvider::openai)->indicator()->status().state, AIConnectionState::needsApiKey);
    ASSERT_TRUE(test::keyringSettled(*model));
    screenshot(QStringLiteral("chat-keys-keyring-failed"));
}

INSTANTIATE_TEST_SUITE_P(, ChatWhileTheKeysAreRead,
                         ::testing::Values(Answer{"AnswersAfterHalfASecond", 500, true},
                                           Answer{"AnswersAfter3s", 3000, false}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantle
