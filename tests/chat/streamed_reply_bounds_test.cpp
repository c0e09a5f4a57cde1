// A local server that streams without end, as fast as the socket takes it:
// the reply stays within its cap, its connection is closed at a cut (the cap,
// the user's stop), and the views hear of it a few times a second however
// many events come.
#include "chat/ai_chat_model.h"

#include "chat/ai_keychain.h"
#include "settings/settings_keys.h"
#include "support/endless_stream_server.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/test_keyring.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class StreamedReplyBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(keyring.start());
        // LM Studio is selected from the start, so no connection test asks the server first.
        ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
        SettingsKeys::aiProvider.set(rawValue(AIProvider::lmStudio));
    }
    static AIChatModel::Network network(const test::EndlessStreamServer& server, qint64 maxReplyBytes) {
        AIChatModel::Network network;
        network.endpoints.lmStudio = server.base();
        network.http.maxReplyBytes = maxReplyBytes;
        return network;
    }
    static bool ask(AIChatModel& model) {
        model.setInputText("Count to infinity");
        model.send();
        return model.isLoading() && test::spinUntil([&model] { return !model.isLoading(); }, 120'000);
    }
    test::TestKeyring keyring;
};

TEST_F(StreamedReplyBoundsTest, AReplyPastItsCapIsCutAsItArrivesHoweverBusyTheMainThreadIs) {
    constexpr qint64 kCap = 2LL << 20;
    test::EndlessStreamServer server;
    AIChatModel model(network(server, kCap));
    // Views that take their time over every change keep the main thread busy.
    QObject::connect(&model, &AIChatModel::messagesChanged, [] { QThread::msleep(30); });

    ASSERT_TRUE(ask(model));
    const ChatMessage reply = model.messages().last();
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, "The reply is larger than allowed.");
    // The server sees the connection closed, so nothing more is taken in. It
    // would stop by itself only at half a gigabyte: what went out is the cap
    // and what the two sockets' buffers hold, counted as the bytes came, not
    // as the main thread got to them.
    ASSERT_TRUE(test::spinUntil([&server] { return server.hungUp() == 1; }, 60'000)) << server.sent() << " bytes sent";
    EXPECT_LT(server.sent(), kCap + (16LL << 20));
}

TEST_F(StreamedReplyBoundsTest, TheUsersStopClosesTheConnectionOfAStreamWithoutEnd) {
    test::EndlessStreamServer server;
    AIChatModel model(network(server, 16LL << 20));
    model.setInputText("Count to infinity");
    model.send();
    ASSERT_TRUE(test::spinUntil([&model] { return model.messages().last().text.startsWith("xxx"); }));
    model.cancelReply();
    EXPECT_FALSE(model.isLoading());

    ASSERT_TRUE(test::spinUntil([&server] { return server.hungUp() == 1; })) << server.sent() << " bytes sent";
    EXPECT_LT(server.sent(), 32LL << 20);
    const ChatMessage kept = model.messages().last();
    EXPECT_FALSE(kept.isError);
    EXPECT_TRUE(kept.interrupted);
    EXPECT_TRUE(kept.text.startsWith("xxx"));
}

TEST_F(StreamedReplyBoundsTest, TheViewsHearOfAStreamAFewTimesASecondAndOfItsWholeEnd) {
    constexpr qint64 kEvents = 20'000;
    test::EndlessStreamServer server({.events = kEvents});
    AIChatModel model(network(server, 16LL << 20));
    QStringList heard;
    QObject::connect(&model, &AIChatModel::messagesChanged,
                     [&] { heard.append(model.messages().isEmpty() ? QString() : model.messages().last().text); });

    QElapsedTimer streaming;
    streaming.start();
    ASSERT_TRUE(ask(model));
    const qint64 elapsedMs = streaming.elapsed();

    const ChatMessage reply = model.messages().last();
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(reply.text, QString(kEvents, 'x'));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), reply.text);
    // The question, the placeholder and the end, else one a period (a coarse
    // timer may come 5 % early).
    EXPECT_LE(heard.size(), 4 + elapsedMs / (AIChatModel::kStreamShowMs * 95 / 100)) << elapsedMs << " ms";
}

}  // namespace
}  // namespace vantle
