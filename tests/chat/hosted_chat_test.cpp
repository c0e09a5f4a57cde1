#include "chat/ai_chat_model.h"

#include "chat/ai_chat_store.h"
#include "chat/fernquill_ai.h"
#include "hosted_test_bench.h"
#include "support/defaults_sandbox.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Reply = test::HostedAssistantStandIn::Reply;
using test::HostedTestBench;
using test::ProviderStandIn;
using State = AIConnectionState;

// Leaves the other members, the id among them, at their defaults, which is enough for lines that
// are compared by role and text.
ChatMessage line(const char* role, const QString& text, bool isError = false) {
    return ChatMessage{.role = role, .text = text, .isError = isError};
}

class HostedChatTest : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(bench.keyring.start());
        bench.service.addAccount("ada@example.org", "lovelace");
        store = bench.makeStore();
    }
    // Sends `text` on `provider` and waits for the reply.
    ChatMessage ask(AIChatModel& model, AIProvider provider, const QString& text) {
        if (model.selectedProvider() != provider) model.selectProvider(provider);
        model.setInputText(text);
        model.send();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // timeout the test goes on with whatever line is last, which may be the question itself.
        EXPECT_TRUE(test::spinUntil([&model] { return !model.isLoading(); }, 60'000));
        return model.messages().last();
    }
    // Declared before the store, so it is destroyed after it: the store works with the bench's
    // service and clock to the end.
    HostedTestBench bench;
    std::unique_ptr<FQAIAuthStore> store;
};

TEST_F(HostedChatTest, TheLastTwelveLinesAndThePlatesTierGoOutWithTheToken) {
    ASSERT_TRUE(HostedTestBench::signIn(*store, "ada@example.org", "lovelace"));
    // Twenty lines, an error reply among them and a reply that never came.
    QList<ChatMessage> earlier;
    for (int i = 0; i < 18; ++i) earlier.append(line(i % 2 ? "model" : "user", "line " + QString::number(i)));
    earlier.append(line("model", "The request timed out.", true));
    earlier.append(line("model", ""));
    earlier.append(line("system", "not a turn"));
    QList<QPair<QString, QString>> expected;
    for (int i = 8; i < 18; ++i)
        expected.append(qMakePair(QString(i % 2 ? "assistant" : "user"), "line " + QString::number(i)));
    expected.append(qMakePair(QString("assistant"), QString("The request timed out.")));
    expected.append(qMakePair(QString("user"), QString("Which tier?")));

    const struct {
        AIProvider provider;
        const char* tier;
        bool tools;
    } plates[] = {{AIProvider::fernquill, "juniper", false},
                  {AIProvider::fernquillSuper, "quince", false},
                  {AIProvider::fernquillCode, "ferncode", true}};
    AIChatModel model(bench.chatNetwork(*store));
    ASSERT_TRUE(test::keyringSettled(model));
    for (const auto& plate : plates) {
        SCOPED_TRACE(plate.tier);
        model.selectProvider(plate.provider);
        // Set after the plate is chosen, since switching plates puts that plate's own lines in
        // place of those shown.
        model.setMessages(earlier);
        model.setInputText("  Which tier?\n");
        model.send();
        // send() returns before the reply is there: the input is already cleared and the model
        // reads as loading. The question goes out without the spaces and line break around it, as
        // the expected list shows.
        EXPECT_TRUE(model.isLoading());
        EXPECT_EQ(model.inputText(), "");
        ASSERT_TRUE(test::spinUntil([&model] { return !model.isLoading(); }, 60'000));
        ASSERT_FALSE(bench.service.chats().isEmpty());
        const test::HostedAssistantStandIn::Chat& chat = bench.service.chats().last();
        EXPECT_EQ(chat.tier, plate.tier);
        EXPECT_EQ(chat.enableTools, plate.tools);
        EXPECT_EQ(chat.messages, expected);
        EXPECT_EQ(chat.token, store->accessToken()->toUtf8());
        // The question and the reply are added to all 21 earlier lines. The empty and the system
        // line are left out of the request but stay in the conversation.
        ASSERT_EQ(model.messages().size(), earlier.size() + 2);
        // The id is not known beforehand, so it is taken from the message itself; role, text and
        // error flag are what is compared.
        EXPECT_EQ(model.messages().last(), (ChatMessage{model.messages().last().id, "model",
                                                        test::HostedAssistantStandIn::replyText(chat), false}));
        EXPECT_EQ(model.status(plate.provider).state, State::connected);
        // A conversation that could not be loaded turns into an empty list here and fails against
        // the 23 messages shown.
        EXPECT_EQ(AIChatStore::load(plate.provider).value.value_or(QList<ChatMessage>()), model.messages());
    }
    EXPECT_EQ(bench.service.problems(), QStringList());
}

TEST_F(HostedChatTest, AChatGoesWithAFreshTokenOrNoneAtAll) {
    AIChatModel model(bench.chatNetwork(*store));
    ASSERT_TRUE(test::keyringSettled(model));
    // Signed out: no Authorization header, the service's reply all the same.
    EXPECT_EQ(ask(model, AIProvider::fernquill, "Hello?").text.right(6), "Hello?");
    EXPECT_EQ(bench.service.chats().last().token, std::nullopt);

    // A token due: refreshed first, and the new one goes with the chat.
    bench.service.lifetimeSeconds = 30;
    ASSERT_TRUE(HostedTestBench::signIn(*store, "ada@example.org", "lovelace"));
    const QString signedInToken = *store->accessToken();
    ask(model, AIProvider::fernquill, "Again?");
    // The order matters as much as the presence: a chat sent before its refresh would carry the
    // old token.
    EXPECT_EQ(bench.service.actions().mid(bench.service.actions().size() - 2), (QStringList{"authRefresh", "chat"}));
    EXPECT_NE(*store->accessToken(), signedInToken);
    EXPECT_EQ(bench.service.chats().last().token, store->accessToken()->toUtf8());

    // An expired session the service refuses: its words are the reply.
    bench.service.lifetimeSeconds = 3600;
    ASSERT_TRUE(HostedTestBench::signIn(*store, "ada@example.org", "lovelace"));
    // Expires the token at the service alone. The store still counts an hour left and sees no need
    // to refresh, so the chat goes out with a token the service turns down.
    bench.service.expire(store->accessToken()->toUtf8());
    EXPECT_EQ(ask(model, AIProvider::fernquillSuper, "Still there?").text, "Session expired. Sign in again.");
    // A refusal is still an answer from the service, so the plate does not read offline.
    EXPECT_EQ(model.status(AIProvider::fernquillSuper).state, State::connected);
    EXPECT_EQ(bench.service.problems(), QStringList());
}

// Whenever the service cannot answer, the knowledge base does, and the plate reads offline.
TEST_F(HostedChatTest, TheKnowledgeBaseAnswersWhenTheServiceCannot) {
    const QString question = "How do I uninstall Vantle?";
    // Taken from the knowledge base itself, so the rows hold whatever its wording is.
    const QString offline = FernquillAI::answer(question).answer;
    Reply silent;
    silent.answers = false;
    Reply flooded = ProviderStandIn::json(R"({"error":")" + QByteArray(1 << 20, 'P') + R"("})", 500);
    // Sent in chunks, the reply names no length in advance, so the cap has to be noticed while the
    // 1'048'576 letters are coming in.
    flooded.chunked = true;
    Reply cut = ProviderStandIn::json(R"({"reply":"Half)");
    cut.end = Reply::End::cut;
    // The state follows from where the text came from: connected for the service's own words,
    // whatever the HTTP status, and offlineError for the knowledge base. A reply that is a string
    // and not blank wins over an error beside it; a blank one, or the number 7, does not count.
    const struct {
        const char* name;
        std::optional<Reply> reply;
        QString text;
        State state;
    } cases[] = {
        {"401 with error", ProviderStandIn::json(R"({"error":"Quota exceeded for today."})", 401),
         "Quota exceeded for today.", State::connected},
        {"reply kept untrimmed", ProviderStandIn::json(R"({"reply":"  Hi there \n","error":"ignored"})"),
         "  Hi there \n", State::connected},
        {"blank reply", ProviderStandIn::json(R"({"reply":" \n "})"), offline, State::offlineError},
        {"empty error", ProviderStandIn::json(R"({"reply":7,"error":""})", 500), offline, State::offlineError},
        {"JSON array", ProviderStandIn::json(R"(["reply"])"), offline, State::offlineError},
        {"500 html", ProviderStandIn::html("<h1>Bad Gateway</h1>", 502), offline, State::offlineError},
        // Past the cap of an error the service's words are not read at all.
        {"error past its cap", flooded, offline, State::offlineError},
        {"silent", silent, offline, State::offlineError},
        {"cut", cut, offline, State::offlineError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.service.intercept = [&c](const ProviderStandIn::Request&) { return c.reply; };
        // A new model for each row, so that the state checked was set by this row's reply.
        AIChatModel model(bench.chatNetwork(*store, 1500));
        ASSERT_TRUE(test::keyringSettled(model));
        const ChatMessage reply = ask(model, AIProvider::fernquillCode, question);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_FALSE(reply.isError);
        EXPECT_EQ(model.status(AIProvider::fernquillCode).state, c.state);
        // A connection test cannot prove the plate is back: it stays as the reply left it.
        bool checked = false;
        model.checkStatus(AIProvider::fernquillCode, [&checked] { checked = true; });
        ASSERT_TRUE(test::spinUntil([&checked] { return checked; }));
        EXPECT_EQ(model.status(AIProvider::fernquillCode).state, c.state);
    }

    // Nothing listening at all: the answer comes as soon as the connection is refused.
    AIChatModel::Network closed = bench.chatNetwork(*store);
    closed.endpoints.hostedAssistant = QUrl("https://127.0.0.1:9/api/fernquill-ai");
    AIChatModel model(closed);
    ASSERT_TRUE(test::keyringSettled(model));
    // An older question stands in the conversation, so the answer checked below must be picked by
    // the latest one.
    model.setMessages({line("user", question), line("model", "An earlier answer")});
    EXPECT_EQ(ask(model, AIProvider::fernquill, "What is Tidewell?").text,
              FernquillAI::answer("What is Tidewell?").answer);
    EXPECT_EQ(model.status(AIProvider::fernquill).state, State::offlineError);
    // A missing message counts as empty here, so offlineError without a reason would fail.
    EXPECT_FALSE(model.status(AIProvider::fernquill).errorMessage.value_or(QString()).isEmpty());
    // Back again: connected.
    bench.service.intercept = nullptr;
    // The plate's state belongs to the model, so a new one on the working address stands for the
    // next start of the chat.
    AIChatModel back(bench.chatNetwork(*store));
    EXPECT_EQ(ask(back, AIProvider::fernquill, "Hi").text.right(2), "Hi");
    EXPECT_EQ(back.status(AIProvider::fernquill).state, State::connected);
    EXPECT_EQ(bench.service.problems(), QStringList());
}

// A service that sends a byte now and then and never finishes: each byte
// restarts the silence limit, so only the reply's deadline ends it, and there,
// as at any failure of the transport, the knowledge base answers.
TEST_F(HostedChatTest, ATricklingServiceEndsAtTheDeadlineWithTheOfflineAnswer) {
    const QString question = "How do I uninstall Vantle?";
    bench.service.intercept = [](const ProviderStandIn::Request&) {
        return std::optional<Reply>(Reply{.headers = {{"Content-Type", "application/json"}},
                                          .end = Reply::End::trickle,
                                          .chunked = true,
                                          .pauseMs = 100});
    };
    // A silence limit the trickle never reaches.
    AIChatModel::Network network = bench.chatNetwork(*store, 1000);
    // Bytes come 100 ms apart, well within the silence limit of 1000, so the reply would run on
    // without this. At 2000 the deadline lies beyond the silence limit, which therefore had its
    // chance to fire.
    network.replyDeadlineMs = 2000;
    AIChatModel model(network);
    ASSERT_TRUE(test::keyringSettled(model));
    // The server's count runs on over the whole test, so it is taken before the request whose
    // closing is awaited.
    const int closed = bench.service.server().closedConnections();
    const ChatMessage reply = ask(model, AIProvider::fernquillSuper, question);
    EXPECT_EQ(reply, (ChatMessage{reply.id, "model", FernquillAI::answer(question).answer, false}));
    EXPECT_EQ(model.status(AIProvider::fernquillSuper).state, State::offlineError);
    // The message tells which limit ended the wait; the state alone would be the same for a
    // silence.
    EXPECT_EQ(model.status(AIProvider::fernquillSuper).errorMessage, AIChatModel::kReplyOverdue);
    EXPECT_EQ(AIChatStore::load(AIProvider::fernquillSuper).value.value_or(QList<ChatMessage>()), model.messages());
    // The service sees the request's connection closed.
    EXPECT_TRUE(test::spinUntil([&] { return bench.service.server().closedConnections() > closed; }));
    EXPECT_EQ(bench.service.problems(), QStringList());
}

TEST_F(HostedChatTest, ACancelledOrSwitchedAwayReplyEndsAtOnce) {
    AIChatModel model(bench.chatNetwork(*store));
    ASSERT_TRUE(test::keyringSettled(model));
    bench.service.heldActions = {"chat"};
    model.selectProvider(AIProvider::fernquill);
    model.setInputText("First?");
    model.send();
    // The request has to be at the server before it is cancelled, or there would be no connection
    // to see closed.
    ASSERT_TRUE(test::spinUntil([this] { return bench.service.server().waiting() == 1; }));
    // Read before cancelReply(), since the connection may be gone by the time that returns.
    const int closed = bench.service.server().closedConnections();
    model.cancelReply();
    EXPECT_FALSE(model.isLoading());
    ASSERT_EQ(model.messages().size(), 1);
    // The request is over once its connection is gone; nothing of it may land after that.
    ASSERT_TRUE(test::spinUntil([&] { return bench.service.server().closedConnections() > closed; }));
    // Lets the held reply go after its connection has closed, and then runs what is queued on the
    // main thread, so that a late answer would have landed before the count is checked again.
    bench.service.server().resume();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(model.messages().size(), 1);

    // Another plate chosen meanwhile ends it as well: nothing came, so
    // only the question stays with the plate asked.
    model.setInputText("Second?");
    model.send();
    ASSERT_TRUE(test::spinUntil([this] { return bench.service.server().waiting() == 1; }));
    // Counted anew, as the first cancel has already raised the number and the old value would end
    // the wait at once.
    const int closedBefore = bench.service.server().closedConnections();
    model.selectProvider(AIProvider::fernquillSuper);
    EXPECT_FALSE(model.isLoading());
    // The model now shows the other plate, which has no conversation yet in this test.
    EXPECT_TRUE(model.messages().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return bench.service.server().closedConnections() > closedBefore; }));
    bench.service.server().resume();
    ASSERT_TRUE(test::drainMainThread());
    // Read from the store, because the model no longer shows the plate that was asked.
    const QList<ChatMessage> asked = AIChatStore::load(AIProvider::fernquill).value.value_or(QList<ChatMessage>());
    // "First?" and "Second?": neither of the ended replies has left a line, not even an empty one.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().text, "Second?");
}

}  // namespace
}  // namespace vantle
