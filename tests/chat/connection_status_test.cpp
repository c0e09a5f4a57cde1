#include "chat/ai_chat_model.h"

#include "chat/ai_keychain.h"
#include "chat/chat_http_transfer.h"
#include "chat_fixtures.h"
#include "provider_test_bench.h"
#include "settings/developer_mode_store.h"
#include "support/loopback_https.h"
#include "support/offline_chat.h"
#include "support/own_connections.h"
#include "support/own_process.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantle {
namespace {

using test::ProviderStandIn;
using State = AIConnectionState;

class ConnectionStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bench.keyring.start());
    }
    // Refreshes the status of all providers and spins the event loop until the callback has run.
    // False means that the wait ended without it.
    bool refreshed(AIChatModel& model) {
        bool done = false;
        model.refreshAllStatuses([&done] { done = true; });
        return test::spinUntil([&done] { return done; });
    }
    test::ProviderTestBench bench;
};

TEST_F(ConnectionStatusTest, WithoutKeysOrServersNothingIsAsked) {
    AIChatModel model(bench.network());
    // Until the keyring has answered, a provider's key may still come.
    ASSERT_TRUE(test::keyringSettled(model));
    // With the chat shown, completion tests are not held back for being out of sight, so the
    // missing keys are what keeps the servers unasked.
    model.setChatTabShown(true);
    // Taken before the refresh, so that each lastCheck must be at or after it.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(refreshed(model));
    for (const AIProvider provider : allAIProviders()) {
        const AIProviderStatus status = model.status(provider);
        // A key provider without a key needs one, a local server never set up is not configured,
        // and the remaining kind counts as connected without a request.
        const State expected = kindOf(provider) == AIProviderKind::keyProvider   ? State::needsApiKey
                               : kindOf(provider) == AIProviderKind::localServer ? State::notConfigured
                                                                                 : State::connected;
        EXPECT_EQ(status.state, expected) << displayName(provider).toStdString();
        // A missing lastCheck becomes an invalid QDateTime, which sorts before valid ones, so a
        // provider that was skipped fails here as well.
        EXPECT_GE(status.lastCheck.value_or(QDateTime()), before) << displayName(provider).toStdString();
        EXPECT_FALSE(status.isChecking);
    }
    EXPECT_TRUE(bench.cloud.requests().isEmpty());
    EXPECT_TRUE(bench.local.requests().isEmpty());
}

// Each row stores a key, lets the servers give one fixed reply, and names the single request and
// the status that must follow. The rows share the keyring but not the model.
TEST_F(ConnectionStatusTest, EachProvidersTestAndWhatItsAnswerMeans) {
    const struct {
        const char* name;
        AIProvider provider;
        // For a local server the word local marks it as set up without a token: such rows expect
        // no authorization value, while lm-t goes out as Bearer lm-t.
        QString key;
        ProviderStandIn::Reply reply;
        QByteArray method;
        QByteArray path;
        // Gemini takes its key in x-goog-api-key and Anthropic in x-api-key; the other rows look
        // at authorization.
        QByteArray keyHeader;
        QByteArray keyValue;
        // For the cloud providers a 401 or 403 means needsApiKey, and a 429 or 500 means
        // offlineError. A 400 depends on its text: one that speaks of an invalid api key means
        // needsApiKey, another is offlineError. LM Studio's 401 is offlineError too. A 200 can
        // still be offlineError, when the wanted Ollama model is not in the list or the list is
        // past its cap.
        State state;
        // The server's own text where the reply holds one that can be read, otherwise HTTP and the
        // code. A long text keeps 299 characters and gains an ellipsis, so 10,000 letters come out
        // as 300. In the row with 400 letters before the key phrase the cut would drop the phrase,
        // so the model's own wording is expected instead.
        QString message;
        // clang-format off
    } cases[] = {
        {"openai ok", AIProvider::openai, "sk-o", ProviderStandIn::json(R"({"data":[]})"), "GET", "/v1/models",
         "authorization", "Bearer sk-o", State::connected, {}},
        {"openai 401", AIProvider::openai, "sk-o", ProviderStandIn::json(test::chatFixture("openai-error.json"), 401), "GET",
         "/v1/models", "authorization", "Bearer sk-o", State::needsApiKey,
         "Incorrect API key provided: sk-test****. You can find your API key at "
         "https://platform.openai.com/account/api-keys."},
        {"gemini", AIProvider::gemini, "AIza", ProviderStandIn::json("{}"), "GET", "/v1beta/models", "x-goog-api-key",
         "AIza", State::connected, {}},
        {"groq 429", AIProvider::groq, "gsk", ProviderStandIn::json(test::chatFixture("rate-limit-error.json"), 429),
         "GET", "/openai/v1/models", "authorization", "Bearer gsk", State::offlineError,
         "Rate limit reached for gpt-4o-mini in organization org-1 on requests per min (RPM): Limit 3, Used 3, Requested 1."},
        {"deepseek 500 html", AIProvider::deepseek, "sk-d", ProviderStandIn::html(test::chatFixture("server-error.html"), 500),
         "GET", "/v1/models", "authorization", "Bearer sk-d", State::offlineError, "HTTP 500"},
        {"openrouter 403", AIProvider::openRouter, "sk-or",
         ProviderStandIn::json(test::chatFixture("top-level-message-error.json"), 403), "GET", "/api/v1/models",
         "authorization", "Bearer sk-or", State::needsApiKey, "Forbidden: this project may not use that model"},
        {"openrouter 400 string", AIProvider::openRouter, "sk-or",
         ProviderStandIn::json(test::chatFixture("string-error.json"), 400), "GET", "/api/v1/models", "authorization",
         "Bearer sk-or", State::offlineError, "HTTP 400"},
        {"anthropic ping", AIProvider::anthropic, "sk-a", ProviderStandIn::json("{}"), "POST", "/v1/messages", "x-api-key",
         "sk-a", State::connected, {}},
        {"lm studio 401", AIProvider::lmStudio, "local", ProviderStandIn::json("", 401), "POST", "/v1/chat/completions",
         "authorization", "", State::offlineError, "HTTP 401"},
        {"lm studio token", AIProvider::lmStudio, "lm-t", ProviderStandIn::json("{}"), "POST", "/v1/chat/completions",
         "authorization", "Bearer lm-t", State::connected, {}},
        {"ollama", AIProvider::ollama, "local", ProviderStandIn::json(test::chatFixture("ollama-tags.json")), "GET",
         "/api/tags", "authorization", "", State::connected, {}},
        {"hermes missing", AIProvider::hermes, "local", ProviderStandIn::json(test::chatFixture("ollama-tags.json")), "GET",
         "/api/tags", "authorization", "", State::offlineError, "Model hermes3 not found \u2014 run: ollama pull hermes3"},
        {"ollama no models", AIProvider::ollama, "local", ProviderStandIn::json(R"({"models":[]})"), "GET", "/api/tags",
         "authorization", "", State::offlineError, "Model llama3.2 not found \u2014 run: ollama pull llama3.2"},
        {"ollama not a list", AIProvider::ollama, "local", ProviderStandIn::html("Ollama is running", 200), "GET",
         "/api/tags", "authorization", "", State::connected, {}},
        {"ollama 500", AIProvider::hermes, "local", ProviderStandIn::html("", 500), "GET", "/api/tags", "authorization", "",
         State::offlineError, "HTTP 500"},
        // A server's words are cut to be read; past the error cap they are not read at all.
        {"long message", AIProvider::openai, "sk-o", ProviderStandIn::floodedError(500, 10'000, false), "GET",
         "/v1/models", "authorization", "Bearer sk-o", State::offlineError, QString(299, 'P') + "\u2026"},
        {"long top-level message", AIProvider::openai, "sk-o",
         ProviderStandIn::json(R"({"message":")" + QByteArray(10'000, 'P') + R"("})", 500), "GET", "/v1/models",
         "authorization", "Bearer sk-o", State::offlineError, QString(299, 'P') + "\u2026"},
        // A key problem named past the cut still reads as one.
        {"key phrase past the cut", AIProvider::openai, "sk-o",
         ProviderStandIn::json(R"({"error":{"message":")" + QByteArray(400, 'P') + R"( invalid api key"}})", 400), "GET",
         "/v1/models", "authorization", "Bearer sk-o", State::needsApiKey,
         "Missing or invalid API key for OpenAI. Tap Change key to update it."},
        {"lm studio 12 MiB error", AIProvider::lmStudio, "local", ProviderStandIn::floodedError(500, 12 << 20, true),
         "POST", "/v1/chat/completions", "authorization", "", State::offlineError, "HTTP 500"},
        {"12 MiB error announced", AIProvider::openai, "sk-o", ProviderStandIn::floodedError(500, 12 << 20, false), "GET",
         "/v1/models", "authorization", "Bearer sk-o", State::offlineError, "HTTP 500"},
        {"cloud model list past its cap", AIProvider::openai, "sk-o",
         ProviderStandIn::floodedError(200, AIChatModel::kMaxModelListBytes + 64 * 1024, true), "GET", "/v1/models",
         "authorization", "Bearer sk-o", State::offlineError, "The reply is larger than allowed."},
        {"model list past its cap", AIProvider::ollama, "local",
         ProviderStandIn::floodedError(200, AIChatModel::kMaxModelListBytes + 64 * 1024, true), "GET", "/api/tags", "authorization",
         "", State::offlineError, "The reply is larger than allowed."},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A false result means the key was stored. It replaces the provider's key from an earlier
        // row, which lets LM Studio go from local to lm-t and back.
        ASSERT_FALSE(AIKeychain::set(c.key, c.provider));
        QList<ProviderStandIn::Request> seen;
        // Both servers get this handler and fill one list, so a request sent to the wrong one
        // still counts in the size check below.
        auto handler = [&](const ProviderStandIn::Request& request) {
            seen.append(request);
            return c.reply;
        };
        bench.cloud.setHandler(handler);
        bench.local.setHandler(handler);
        // A new model for each row, so that no verdict from the row before can pass for this one.
        AIChatModel model(bench.network());
        bool done = false;
        model.checkStatus(c.provider, [&done] { done = true; });
        // The flag must be set by the time checkStatus returns, before the event loop has run.
        EXPECT_TRUE(model.status(c.provider).isChecking);
        // An explicit limit replaces the default of spinUntil, as some rows send bodies of 12 MiB.
        ASSERT_TRUE(test::spinUntil([&done] { return done; }, test::ProviderTestBench::kRequestEndsWithinMs));
        const AIProviderStatus status = model.status(c.provider);
        EXPECT_EQ(status.state, c.state);
        // No message and an empty message are equal here; the connected rows rely on that.
        EXPECT_EQ(status.errorMessage.value_or(QString()), c.message);
        EXPECT_FALSE(status.isChecking);
        // One request in all: a 429 or 500 must not lead to a second try within the same check.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].method, c.method);
        EXPECT_EQ(seen[0].path, c.path);
        // A header that was not sent reads as empty, which is how the rows with an empty keyValue
        // pass.
        EXPECT_EQ(seen[0].headers.value(c.keyHeader), c.keyValue);
        // Anthropic and LM Studio are tested with a tiny chat completion instead of a GET. A
        // max_tokens of 1 holds the reply to a single token.
        if (c.method == "POST") {
            const QJsonObject body = seen[0].json();
            EXPECT_EQ(body.value("max_tokens"), QJsonValue(1));
            EXPECT_EQ(body.value("messages").toArray().first().toObject().value("content"), QJsonValue("ping"));
        }
    }
}

TEST_F(ConnectionStatusTest, AServerThatIsNotRunningIsOffline) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    AIChatModel::Network network = bench.network();
    // Port 9 on the loopback is expected to have no listener, so the connection is refused and no
    // handler is needed.
    network.endpoints.ollama = QUrl("http://127.0.0.1:9");
    AIChatModel model(network);
    bool done = false;
    model.checkStatus(AIProvider::ollama, [&done] { done = true; });
    ASSERT_TRUE(test::spinUntil([&done] { return done; }));
    EXPECT_EQ(model.status(AIProvider::ollama).state, State::offlineError);
    // The wording is left open; it only has to be there for the user to read.
    EXPECT_FALSE(model.status(AIProvider::ollama).errorMessage.value_or(QString()).isEmpty());
}

// LM Studio and Ollama answer each test with a head, then a byte now and
// then, and never end it. Polls far more often than a test may take leave a
// test under way be: each provider holds one connection, the deadline ends
// its test, and the next poll starts the next.
TEST_F(ConnectionStatusTest, PollsNeverStackATestOnOneThatHangsAndItsDeadlineEndsIt) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
    ProviderStandIn lmStudio;
    // LM Studio gets a server of its own, so that requests and connections can be counted by port
    // for each provider.
    ProviderStandIn* const servers[] = {&bench.local, &lmStudio};
    for (ProviderStandIn* server : servers)
        server->setHandler([](const ProviderStandIn::Request&) { return ProviderStandIn::trickle(50); });
    // A silence limit the trickle never reaches.
    AIChatModel::Network network = bench.network(5000);
    network.endpoints.lmStudio = lmStudio.base();
    // With a deadline of 1000 and a poll every 250, about four polls fall into one hanging test.
    // If each opened a connection, the count below would climb to several.
    network.http.deadlineMs = 1000;
    // Polls far more often than the deadline, yet with room for an ended
    // test's socket to close before the next poll opens one.
    network.statusPollMs = 250;
    AIChatModel model(network);
    // No checkStatus call follows: the tests have to come from the shown chat and its polls. LM
    // Studio's test is a completion, which a hidden chat would hold back.
    model.setChatTabShown(true);
    int most = 0;
    // The connections are counted each time the condition is evaluated, so an overlap in the
    // middle of the run is kept in most even if it is gone by the end.
    ASSERT_TRUE(test::spinUntil([&] {
        for (const ProviderStandIn* server : servers)
            most = std::max(most, test::ownConnectionsTo(server->base().port()));
        return bench.local.requests().size() >= 3 && lmStudio.requests().size() >= 3;
    }));
    EXPECT_EQ(most, 1);
    // A third request can only come once two tests have ended, so two connections must have
    // closed. The third may still be open.
    for (const ProviderStandIn* server : servers) EXPECT_GE(server->closedConnections(), 2);
    for (const AIProvider provider : {AIProvider::ollama, AIProvider::lmStudio}) {
        // The third test may be running by now, yet the last verdict stays visible: starting a
        // check does not wipe the state or the message.
        EXPECT_EQ(model.status(provider).state, State::offlineError);
        EXPECT_EQ(model.status(provider).errorMessage, ChatHttpTransfer::kOverdue);
    }
}

// Testing again (the button, a new key) while a test hangs ends that one at
// once, long before its deadline; whoever waited for it hears the new verdict.
TEST_F(ConnectionStatusTest, ATestAskedForReplacesTheOneUnderWay) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    // Captured by reference, so flipping it changes the reply to the next request while the first
    // one goes on trickling.
    bool hangs = true;
    bench.local.setHandler([&hangs](const ProviderStandIn::Request&) {
        return hangs ? ProviderStandIn::trickle(50) : ProviderStandIn::json(test::chatFixture("ollama-tags.json"));
    });
    AIChatModel model(bench.network(5000));
    bool first = false;
    bool second = false;
    model.checkStatus(AIProvider::ollama, [&first] { first = true; });
    // The first request must have reached the server; otherwise the second check might replace a
    // test that was not yet on the wire.
    ASSERT_TRUE(test::spinUntil([&] { return bench.local.requests().size() == 1; }));
    hangs = false;
    model.checkStatus(AIProvider::ollama, [&second] { second = true; });
    ASSERT_TRUE(test::spinUntil([&] { return first && second; }));
    EXPECT_EQ(model.status(AIProvider::ollama).state, State::connected);
    // One request for each call: the replaced test is not run again after the new one.
    EXPECT_EQ(bench.local.requests().size(), 2);
    // Sockets close some time after the callbacks, so this waits instead of looking once. Zero
    // covers the cut-off connection as well as the answered one.
    EXPECT_TRUE(test::spinUntil([&] { return test::ownConnectionsTo(bench.local.base().port()) == 0; }));
}

// Removing the key ends its test: a verdict on the old key must not come
// back over "not configured".
TEST_F(ConnectionStatusTest, RemovingTheKeyEndsItsTestUnderWay) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    bench.local.setHandler([](const ProviderStandIn::Request&) { return ProviderStandIn::trickle(50); });
    AIChatModel::Network network = bench.network(5000);
    // Long enough to see the test under way on a loaded machine; without the
    // key's removal ending it, its verdict comes at this deadline.
    network.http.deadlineMs = 3000;
    AIChatModel model(network);
    // removeKey takes no provider and acts on the selected one, so Ollama has to be selected
    // first.
    model.selectProvider(AIProvider::ollama);
    bool heard = false;
    model.checkStatus(AIProvider::ollama, [&heard] { heard = true; });
    // An open connection shows that the test is under way. Without this wait the key could be gone
    // before anything was sent.
    ASSERT_TRUE(test::spinUntil([&] { return test::ownConnectionsTo(bench.local.base().port()) == 1; }));
    model.removeKey();
    // Ending the test must still call whoever waits for it, or that caller would wait for good.
    ASSERT_TRUE(test::spinUntil([&] { return heard && test::ownConnectionsTo(bench.local.base().port()) == 0; }));
    // Had the ended test been reported as a failure, this would read offlineError.
    EXPECT_EQ(model.status(AIProvider::ollama).state, State::notConfigured);
}

// Anthropic and LM Studio are tested by a completion, OpenAI and Ollama by a GET. With all four
// set up, the hidden chat must hold back the first two and leave the others running.
TEST_F(ConnectionStatusTest, CompletionTestsRunOnlyWhileTheChatIsShown) {
    for (const auto& [provider, key] : {std::pair{AIProvider::anthropic, "sk-a"},
                                        {AIProvider::lmStudio, "local"},
                                        {AIProvider::openai, "sk-o"},
                                        {AIProvider::ollama, "local"}}) {
        ASSERT_FALSE(AIKeychain::set(key, provider));
    }
    // This 500 is meant for chat replies. The connection tests get another answer, as Anthropic
    // and LM Studio still come out connected below.
    bench.answerChats([](const ProviderStandIn::Request&) { return ProviderStandIn::html("", 500); });
    // Among the requests made here only completion tests are POSTs, so the sum over both servers
    // counts those alone.
    const auto posts = [this] {
        int count = 0;
        for (const ProviderStandIn* server : {&bench.cloud, &bench.local}) {
            for (const auto& request : server->requests()) count += request.method == "POST";
        }
        return count;
    };
    AIChatModel model(bench.network());
    // What the shared model does at its creation: the first refresh and the list.
    model.start();
    // Once the two providers tested by GET are connected, the refresh has clearly run, so a count
    // of zero POSTs cannot come from looking too early.
    ASSERT_TRUE(test::spinUntil([&] {
        return model.status(AIProvider::openai).state == State::connected &&
               model.status(AIProvider::ollama).state == State::connected && !model.openRouterModelsLoading();
    }));
    ASSERT_TRUE(refreshed(model));
    EXPECT_EQ(posts(), 0);
    // A test held back leaves the status as it was at creation, neither failed nor checking.
    EXPECT_EQ(model.status(AIProvider::anthropic), AIProviderStatus::initial());

    model.setChatTabShown(true);
    ASSERT_TRUE(test::spinUntil([&] {
        return model.status(AIProvider::anthropic).state == State::connected &&
               model.status(AIProvider::lmStudio).state == State::connected;
    }));
    // One each for Anthropic and LM Studio. The refresh after the chat is hidden adds none, so the
    // count is still 2 there.
    EXPECT_EQ(posts(), 2);
    model.setChatTabShown(false);
    ASSERT_TRUE(refreshed(model));
    EXPECT_EQ(posts(), 2);
    // Choosing the provider tests it, shown or not: the user asked.
    model.selectProvider(AIProvider::anthropic);
    // The 2 from before plus the one that selecting Anthropic sets off.
    ASSERT_TRUE(test::spinUntil([&] { return posts() == 3; }));
}

TEST_F(ConnectionStatusTest, TheOpenRouterListIsFetchedAndAFailureKeepsTheOldOne) {
    // The handler reads it at each request, so the same server can fail first and answer later.
    int status = 500;
    bench.cloud.setHandler([&status](const ProviderStandIn::Request&) {
        return ProviderStandIn::json(test::chatFixture("openrouter-models.json"), status);
    });
    // The list's own requests carry the two OpenRouter headers; the connection test does not.
    const auto listFetches = [this] {
        QList<ProviderStandIn::Request> found;
        // The connection test asks for /api/v1/models too, so the path cannot tell the two apart
        // and the header has to.
        for (const auto& request : bench.cloud.requests()) {
            if (request.headers.contains("x-title")) found.append(request);
        }
        return found;
    };
    AIChatModel model(bench.network());
    model.loadOpenRouterModels();
    EXPECT_TRUE(model.openRouterModelsLoading());
    ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading(); }));
    // The fetch failed with 500, so the 9 built-in models are what is left.
    EXPECT_EQ(model.openRouterModels().size(), 9);

    status = 200;
    model.selectProvider(AIProvider::openRouter);
    // Both conditions are needed: the flag alone could be read before the second fetch begins, and
    // the count alone before its reply has been taken in.
    ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading() && listFetches().size() == 2; }));
    EXPECT_EQ(model.openRouterModels().size(), 12);
    // The label is the name from the list, a middle dot and the model's id.
    EXPECT_EQ(model.openRouterModelLabel("openai/gpt-4o"), "OpenAI: GPT-4o \u00B7 openai/gpt-4o");
    for (const auto& fetch : listFetches()) {
        EXPECT_EQ(fetch.path, "/api/v1/models");
        // No OpenRouter key has been stored at this point, and the list is fetched all the same.
        EXPECT_FALSE(fetch.headers.contains("authorization"));
        EXPECT_EQ(fetch.headers.value("x-title"), "Vantle");
        EXPECT_EQ(fetch.headers.value("http-referer"), "https://vantle.app/");
    }

    // saveKey stores the draft for the selected provider, which is OpenRouter since the call
    // above. The new key leads to a third fetch that carries it.
    model.setApiKeyDraft("sk-or-v1");
    model.saveKey();
    ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading() && listFetches().size() == 3; }));
    EXPECT_EQ(listFetches().last().headers.value("authorization"), "Bearer sk-or-v1");
    // Saving the key tested it too.
    EXPECT_TRUE(test::spinUntil([&] { return model.status(AIProvider::openRouter).state == State::connected; }));
}

TEST_F(ConnectionStatusTest, AModelListPastItsCapIsNotRead) {
    // Builds a valid list of one model and fills it up with spaces in a field of its own, so that
    // only the size differs between the two runs.
    const auto list = [](qint64 padding) {
        ProviderStandIn::Reply reply = ProviderStandIn::json(R"({"data":[{"id":"acme/big","name":"Big"}],"pad":")" +
                                                             QByteArray(padding, ' ') + R"("})");
        // A chunked reply has no Content-Length, so the cap must be applied to the bytes as they
        // come in.
        reply.chunked = true;
        return reply;
    };
    // Padding as large as the cap goes past it once the JSON around it is added, which leaves the
    // 9 built-in models. With 1024 the list is read, and acme/big joins them to make 10.
    for (const auto& [padding, models] : {std::pair{AIChatModel::kMaxModelListBytes, 9}, {qint64(1024), 10}}) {
        bench.cloud.setHandler([reply = list(padding)](const ProviderStandIn::Request&) { return reply; });
        AIChatModel model(bench.network());
        model.loadOpenRouterModels();
        ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading(); },
                                     test::ProviderTestBench::kRequestEndsWithinMs));
        // Past the cap the built-in list stays.
        EXPECT_EQ(model.openRouterModels().size(), models) << padding;
    }
}

// A list that trickles in without end stops at its deadline; the built-in list stays.
TEST_F(ConnectionStatusTest, AModelListThatNeverEndsStopsAtItsDeadline) {
    bench.cloud.setHandler([](const ProviderStandIn::Request&) { return ProviderStandIn::trickle(50); });
    AIChatModel::Network network = bench.network(5000);
    // Past the handshake, so that the trickle is under way when it strikes.
    network.http.deadlineMs = test::kRunOutDeadlineMs;
    AIChatModel model(network);
    model.loadOpenRouterModels();
    ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading(); }));
    EXPECT_EQ(model.openRouterModels().size(), 9);
    // Running into the deadline must not start the fetch over.
    EXPECT_EQ(bench.cloud.requests().size(), 1);
    // The connection goes too, on the network thread.
    EXPECT_TRUE(test::spinUntil([&] { return test::ownConnectionsTo(bench.cloud.base().port()) == 0; }));
}

// A server that takes the connection but never finishes the handshake: the
// deadline ends the request, and the connection goes with it.
TEST_F(ConnectionStatusTest, AHandshakeThatNeverEndsStopsAtTheDeadlineAndLetsGoOfItsConnection) {
    QTcpServer stalled;  // takes connections and never reads them
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost));
    AIChatModel::Network network = bench.network(5000);
    // The scheme is https but the server speaks plain TCP and sends nothing, so the client waits
    // in the TLS handshake.
    network.endpoints.openRouter = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(stalled.serverPort()));
    // A tenth of the silence limit of 5000, so the deadline is what ends the request.
    network.http.deadlineMs = 500;
    AIChatModel model(network);
    model.loadOpenRouterModels();
    // The connection must exist first, or the count of zero at the end would prove nothing.
    ASSERT_TRUE(test::spinUntil([&] { return stalled.hasPendingConnections(); }));
    ASSERT_TRUE(test::spinUntil([&] { return !model.openRouterModelsLoading(); }));
    EXPECT_EQ(model.openRouterModels().size(), 9);
    EXPECT_TRUE(test::spinUntil([&] { return test::ownConnectionsTo(stalled.serverPort()) == 0; }));
}

// Nothing the user typed, no key and no token reaches the diagnostics log,
// even where a server's error text repeats them.
TEST_F(ConnectionStatusTest, TheLogNeverHoldsAKeyOrAMessage) {
    const QString secret = "sk-secret-4711";
    const QString words = "my private question";
    ASSERT_FALSE(AIKeychain::set(secret, AIProvider::openai));
    ASSERT_FALSE(AIKeychain::set("gem-" + secret, AIProvider::gemini));
    // The reply repeats both the key and the question, so logging the server's error text as it
    // came would give both away.
    const QByteArray echo = R"({"error":{"message":"Incorrect API key provided: )" + secret.toUtf8() + " for " +
                            words.toUtf8() + R"("}})";
    bench.cloud.setHandler([&](const ProviderStandIn::Request&) { return ProviderStandIn::json(echo, 401); });
    DeveloperModeStore& store = DeveloperModeStore::shared();
    store.setVerboseLogging(true);
    {
        // The model lives in an inner scope, so it is gone before the log is flushed and anything
        // it logs on its way out is part of what is read.
        AIChatModel model(bench.network());
        model.setChatTabShown(true);
        // Gemini's key contains the same secret text, so one search covers both keys.
        for (const AIProvider provider : {AIProvider::openai, AIProvider::gemini}) {
            ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, provider));
            model.setInputText(words);
            model.send();
            ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
            EXPECT_TRUE(model.messages().last().isError);
        }
        // Adds the connection tests, which get the same echo, to the chat replies already logged.
        ASSERT_TRUE(refreshed(model));
    }
    // The file is read directly below, so entries still held back must be written out first.
    store.flushLog();
    // The store is shared by the whole process, so the setting is put back.
    store.setVerboseLogging(false);
    QFile log(DeveloperModeStore::logFileURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // An empty log would pass the two checks below, so one expected entry has to be found first.
    EXPECT_TRUE(text.contains("OpenAI reply failed")) << text.toStdString();
    // Searches for a fragment instead of the whole key, so that a shortened or partly masked copy
    // is found too.
    EXPECT_FALSE(text.contains("secret")) << text.toStdString();
    EXPECT_FALSE(text.contains("private")) << text.toStdString();
}

}  // namespace
}  // namespace vantle
