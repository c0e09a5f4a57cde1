// A local model server's port taken first by another user of the machine: the
// chat says so and sends that user nothing, neither a status check nor a
// message with the conversation.
#include "chat/ai_chat_model.h"

#include "chat/ai_keychain.h"
#include "provider_test_bench.h"
#include "support/foreign_listener.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vantle {
namespace {

constexpr uid_t kNobody = 65534;

class LocalServerOwner : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        // A skip returns from SetUp at once and the test body does not run, so the keyring need
        // not be started.
        if (::geteuid() != 0) GTEST_SKIP() << "a socket of another user takes root to make";
        ASSERT_TRUE(bench.keyring.start());
    }
    test::ProviderTestBench bench;
};

TEST_F(LocalServerOwner, AServerAnotherUserListensOnGetsNothingAndTheChatSaysSo) {
    // Made once for both providers, so its counts add up over the loop.
    test::ForeignListener foreign(kNobody);
    ASSERT_TRUE(foreign.isListening());
    const QString said = QStringLiteral(
                             "Nothing was sent to 127.0.0.1:%1: the server listening there belongs to "
                             "another user.")
                             .arg(foreign.url().port());
    for (const AIProvider provider : {AIProvider::ollama, AIProvider::lmStudio}) {
        SCOPED_TRACE(displayName(provider).toStdString());
        ASSERT_FALSE(AIKeychain::set("local", provider));
        // Both local servers point at the same foreign port, whichever provider the loop is at.
        AIChatModel::Network network = bench.network();
        network.endpoints.ollama = network.endpoints.lmStudio = foreign.url();
        AIChatModel model(network);
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, provider));
        // Selecting a provider already checks its server, so the refusal shows before anything is
        // typed.
        EXPECT_EQ(model.status(provider).state, AIConnectionState::offlineError);
        EXPECT_EQ(model.status(provider).errorMessage, said);

        model.setInputText("What I would tell no one else");
        model.send();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        EXPECT_TRUE(model.messages().last().isError);
        EXPECT_EQ(model.messages().last().text, said);
    }
    // Two providers, each with a status check and a message, make 2 * 2 = 4 connections.
    EXPECT_GE(foreign.connections(), 4) << "each request reached the port";
    // Connections were made and yet no byte came: the owner has to be looked at after connecting
    // and before the first write.
    EXPECT_EQ(foreign.bytesReceived(), 0);
}

}  // namespace
}  // namespace vantle
