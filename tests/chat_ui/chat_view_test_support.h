#pragma once

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/test_keyring.h"
#include "support/view_test_support.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace vantle::test {

// A chat view's world: a keyring of its own (so a test runs in a process of
// its own), a chat model whose providers are all on a closed port, and an
// account that reaches nothing.
class ChatViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(keyring.start());
        model = std::make_unique<AIChatModel>(offlineChat());
        FQAIAuthStore::Network network;
        network.endpoint = QUrl(QStringLiteral("http://127.0.0.1:9"));
        account = std::make_unique<FQAIAuthStore>(network);
        ASSERT_TRUE(keyringSettled(*model));
        ASSERT_TRUE(spinUntil([this] { return !account->sessionReading(); }));
    }
    void TearDown() override {
        model.reset();
        account.reset();
        ViewTest::TearDown();
    }

    void signIn(const QString& email) {
        QJsonObject user{{"id", "u-1"}};
        if (!email.isNull()) user.insert("email", email);
        ASSERT_FALSE(account->applySession({{"access_token", "a"}, {"refresh_token", "r"}, {"user", user}}));
    }
    static ChatMessage user(const QString& text) { return ChatMessage{.role = "user", .text = text}; }
    static ChatMessage reply(const QString& text, bool isError = false) {
        return ChatMessage{.role = "model", .text = text, .isError = isError};
    }

    TestKeyring keyring;
    std::unique_ptr<AIChatModel> model;
    std::unique_ptr<FQAIAuthStore> account;
};

}  // namespace vantle::test
