#include "chat/ai_chat_model.h"

#include "chat/ai_chat_store.h"
#include "chat/ai_keychain.h"
#include "chat_fixtures.h"
#include "provider_test_bench.h"
#include "support/own_process.h"
#include "support/weak_tls_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <tuple>

namespace vantle {
namespace {

using test::ProviderStandIn;
using Wire = ProviderStandIn::Wire;
using Reply = ProviderStandIn::Reply;

// The id and the interrupted mark stay at their defaults. The answering side is "model" in the
// transcript, whatever role name a provider uses on the wire.
ChatMessage line(const char* role, const char* text, bool isError = false) {
    return ChatMessage{.role = role, .text = text, .isError = isError};
}

// A conversation so far: what the provider must receive of it, and what not
// (an error line, a reply that never came).
const QList<ChatMessage> kEarlier{line("user", "Earlier question"), line("model", "Earlier answer"), line("model", ""),
                                  line("model", "Something failed", true)};

class ProviderRoundTripTest : public ::testing::Test {
protected:
    // The keyring has to run before a test stores its first key, and a failure here keeps the test
    // body from running.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bench.keyring.start());
    }
    // Runs the named rows of one table of replies, so that several tests can share it.
    void landInTheTranscript(const QStringList& names);
    test::ProviderTestBench bench;
};

TEST_F(ProviderRoundTripTest, EveryProviderGetsTheMessageInItsFormatAndTheReplyLands) {
    const QMap<QByteArray, QByteArray> openRouterHeaders{{"HTTP-Referer", "https://vantle.app/"},
                                                         {"X-Title", "Vantle"}};
    const struct {
        AIProvider provider;
        Wire wire;
        QByteArray path;
        // The key as a user might paste it, against the one that must be sent: "  Bearer sk-openai
        // \n" goes out as "sk-openai". The word "local" enables a local server without a key, so
        // there sentKey is empty.
        QString storedKey;
        std::optional<QByteArray> sentKey;
        QString model;
        QString otherRole;
        QMap<QByteArray, QByteArray> extraHeaders;
        // clang-format off
    } routes[] = {
        {AIProvider::openai, Wire::openAi, "/v1/chat/completions", "  Bearer sk-openai \n", "sk-openai", "gpt-4o-mini",
         "assistant", {}},
        {AIProvider::groq, Wire::openAi, "/openai/v1/chat/completions", "gsk-groq", "gsk-groq", "compound-mini",
         "assistant", {}},
        {AIProvider::deepseek, Wire::openAi, "/v1/chat/completions", "sk-deep", "sk-deep", "deepseek-chat", "assistant", {}},
        {AIProvider::openRouter, Wire::openAi, "/api/v1/chat/completions", "sk-or-v1", "sk-or-v1", "openai/gpt-4o",
         "assistant", openRouterHeaders},
        {AIProvider::lmStudio, Wire::openAi, "/v1/chat/completions", "local", std::nullopt, "local-model", "assistant", {}},
        {AIProvider::lmStudio, Wire::openAi, "/v1/chat/completions", "lm-token", "lm-token", "local-model", "assistant", {}},
        {AIProvider::gemini, Wire::gemini, "/v1beta/models/gemini-2.0-flash:generateContent", "AIza-gem", "AIza-gem", "",
         "model", {}},
        {AIProvider::anthropic, Wire::anthropic, "/v1/messages", "sk-ant", "sk-ant", "claude-3-5-haiku-20241022",
         "assistant", {}},
        {AIProvider::ollama, Wire::ollama, "/api/chat", "local", std::nullopt, "llama3.2", "assistant", {}},
        {AIProvider::hermes, Wire::ollama, "/api/chat", "local", std::nullopt, "hermes3", "assistant", {}},
    };
    // clang-format on
    for (const auto& route : routes) {
        // The stored key is in the trace because LM Studio has two rows, one without a key and one
        // with a token.
        SCOPED_TRACE(displayName(route.provider).toStdString() + " " + route.storedKey.toStdString());
        ASSERT_FALSE(AIKeychain::set(route.storedKey, route.provider));
        QStringList problems;
        // The comparison sits in the handler, where the request is at hand. Its findings are kept
        // for the check after the reply, and they also go back as an error 400, so a mismatch
        // shows in the transcript as well.
        bench.answerChats([&](const ProviderStandIn::Request& request) {
            problems = ProviderStandIn::problems(
                route.wire, request,
                {route.path,
                 route.sentKey,
                 route.model,
                 {{"user", "Earlier question"}, {route.otherRole, "Earlier answer"}, {"user", "Hello?"}},
                 route.extraHeaders});
            if (!problems.isEmpty()) return ProviderStandIn::error(route.wire, 400, problems.join("; "));
            // The stream cut inside its lines and inside its JSON.
            if (route.wire == Wire::openAi) {
                return ProviderStandIn::stream(
                    ProviderStandIn::delta("Hi") + ProviderStandIn::delta(" there") + "data: [DONE]\n\n",
                    {3, 40, 97, 120});
            }
            return ProviderStandIn::whole(route.wire, "Hi there");
        });
        // The bench gathers the requests of all the routes, so a route counts from where the last
        // one stopped.
        const int chatsBefore = static_cast<int>(bench.chatRequests().size());

        AIChatModel model(bench.network());
        // Set for every route, though only the Groq and OpenRouter rows expect these two names;
        // the other rows show that they do not leak into another provider's request.
        model.setGroqModel("compound-mini");
        model.setOpenRouterModel("openai/gpt-4o");
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, route.provider));
        // Replaces the history that came with the selection. LM Studio's second row would
        // otherwise start from the six messages its first one saved.
        model.setMessages(kEarlier);
        model.setInputText("  Hello?\n");
        model.send();
        // Checked before the event loop turns: send() itself empties the composer and marks the
        // reply as under way.
        EXPECT_TRUE(model.inputText().isEmpty());
        EXPECT_TRUE(model.isLoading());
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));

        EXPECT_EQ(bench.chatRequests().size(), chatsBefore + 1);
        EXPECT_EQ(problems, QStringList());
        // The 4 earlier lines, the question and the reply make 6. The empty line and the error
        // line are not sent, but they stay in the transcript.
        ASSERT_EQ(model.messages().size(), kEarlier.size() + 2);
        // The question stands at index 4, right after the earlier lines, without the spaces and
        // the line break typed around it.
        EXPECT_EQ(model.messages().at(kEarlier.size()).text, "Hello?");
        const ChatMessage reply = model.messages().last();
        EXPECT_EQ(reply.role, "model");
        EXPECT_EQ(reply.text, "Hi there");
        EXPECT_FALSE(reply.isError);
        EXPECT_EQ(model.status(route.provider).state, AIConnectionState::connected);
        // A history that cannot be loaded counts as an empty list here, which fails the comparison
        // instead of crashing.
        EXPECT_EQ(AIChatStore::load(route.provider).value.value_or(QList<ChatMessage>()), model.messages());
        if (route.sentKey) {
            // The model must hold the key as it is sent, not as it was pasted.
            EXPECT_EQ(model.keys().value(route.provider), QString::fromUtf8(*route.sentKey));
        }
    }
}

// What becomes of a reply that fails or comes oddly, in the transcript and
// in the status: the cases named.
void ProviderRoundTripTest::landInTheTranscript(const QStringList& names) {
    for (const auto& [provider, key] : {std::pair{AIProvider::openai, "sk-openai"},
                                        {AIProvider::groq, "gsk"},
                                        {AIProvider::deepseek, "sk-deep"},
                                        {AIProvider::openRouter, "sk-or-v1"},
                                        {AIProvider::gemini, "AIza"},
                                        {AIProvider::anthropic, "sk-ant"},
                                        {AIProvider::lmStudio, "local"},
                                        {AIProvider::ollama, "local"}}) {
        // An assertion only returns from this helper, not from the test that called it, and it can
        // do so only because the helper returns void.
        ASSERT_FALSE(AIKeychain::set(key, provider));
    }
    const QByteArray fixtureStream = test::chatFixture("openai-stream.sse");
    // The same events with CR LF line ends, which must give the same text as the LF ones.
    QByteArray crlfStream = fixtureStream;
    crlfStream.replace("\n", "\r\n");
    // The offsets 7, 14, 21 and so on, so the cuts drift through the line ends, the JSON and the
    // characters of several bytes.
    QList<qsizetype> everySeventh;
    for (qsizetype at = 7; at < crlfStream.size(); at += 7) everySeventh.append(at);
    // Holds characters of two, three and four bytes in UTF-8, which a cut may split. The spaces at
    // both ends are part of the reply and must survive.
    const QString fixtureText = QString::fromUtf8(
        " Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82 ok ");
    // Its connection breaks off, so what came is not taken for a reply. The next one ends in order
    // and merely lacks the [DONE] line, and it counts as whole.
    Reply cut = ProviderStandIn::stream(ProviderStandIn::delta("Hi") + ProviderStandIn::delta(" the"));
    cut.end = Reply::End::cut;
    Reply unended = ProviderStandIn::stream(ProviderStandIn::delta("Hi") + ProviderStandIn::delta(" there"));
    Reply huge = ProviderStandIn::html(QByteArray(50 * 1024 * 1024, ' '), 200);
    // Events in pieces of 1 MB, no end marker, past a limit lowered to 2 MB:
    // the same refusal as past the usual limit, without parsing 16 MB of
    // events first (too slow under the sanitizers on a busy machine).
    constexpr qint64 kLoweredLimit = 2 * 1024 * 1024;
    Reply hugeStream = ProviderStandIn::stream({});
    // One part is 1000 events with 1000 letters each, so more than 1,000,000 bytes. Five of them
    // come to over 5,000,000, well past the lowered limit of 2,097,152.
    hugeStream.parts = {ProviderStandIn::delta(QString(1000, 'x')).repeated(1000)};
    hugeStream.parts = QList<QByteArray>(5, hugeStream.parts.first());
    hugeStream.pauseMs = 0;
    Reply silent;
    // Takes the request and never answers, so the time limit has to end it before a first byte.
    silent.answers = false;
    Reply stalls = ProviderStandIn::stream(ProviderStandIn::delta("Hi"));
    // Leaves the connection open after the first words, so the time limit has to end a reply that
    // has already begun.
    stalls.end = Reply::End::hold;

    using State = AIConnectionState;
    // Null rather than empty: the checks below ask isNull() to tell a row without fixed words from
    // one that names its text.
    const QString anyText;  // the platform's own words
    const struct {
        const char* name;
        AIProvider provider;
        Reply reply;
        QString text;
        bool isError;
        State state;
        // From here on the fields have defaults, so a row names them only where it departs from
        // the usual: no key editor, the bench's time limit, the usual size limit.
        bool keyEditor = false;
        std::optional<int> timeoutMs = std::nullopt;
        qint64 maxReplyBytes = 0;  // the usual limit
    } cases[] = {
        {"401", AIProvider::openai, ProviderStandIn::json(test::chatFixture("openai-error.json"), 401),
         "Missing or invalid API key for OpenAI. Tap Change key to update it.", true, State::needsApiKey, true},
        {"429", AIProvider::groq, ProviderStandIn::json(test::chatFixture("rate-limit-error.json"), 429),
         "Rate limit reached for gpt-4o-mini in organization org-1 on requests per min (RPM): Limit 3, Used 3, Requested 1.",
         true, State::offlineError},
        {"500 html", AIProvider::deepseek, ProviderStandIn::html(test::chatFixture("server-error.html"), 500),
         "HTTP 500", true, State::offlineError},
        {"500 json", AIProvider::gemini, ProviderStandIn::error(Wire::gemini, 500, "Internal error encountered."),
         "Internal error encountered.", true, State::offlineError},
        {"400 anthropic", AIProvider::anthropic,
         ProviderStandIn::error(Wire::anthropic, 400, "messages: text content blocks must be non-empty"),
         "messages: text content blocks must be non-empty", true, State::offlineError},
        {"404 string error", AIProvider::ollama, ProviderStandIn::json(test::chatFixture("string-error.json"), 404),
         "HTTP 404", true, State::offlineError},
        {"local 401", AIProvider::lmStudio, ProviderStandIn::json(R"({"error":{"message":"Unauthorized"}})", 401),
         "LM Studio requires an API key. Tap Change key and paste the token from LM Studio \u2192 Local Server.", true,
         State::offlineError, true},
        {"error event", AIProvider::openRouter, ProviderStandIn::stream(test::chatFixture("stream-error.sse")),
         "Provider returned error", true, State::offlineError},
        {"role only", AIProvider::openai,
         ProviderStandIn::stream("data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\ndata: [DONE]\n\n"),
         "Empty response from OpenAI", true, State::offlineError},
        {"no end marker", AIProvider::openai, unended, "Hi there", false, State::connected},
        {"split LF", AIProvider::deepseek, ProviderStandIn::stream(fixtureStream, {1, 2, 150, 151, 152, 300, 301}),
         fixtureText, false, State::connected},
        {"split CR LF every 7 bytes", AIProvider::openai, ProviderStandIn::stream(crlfStream, everySeventh),
         fixtureText, false, State::connected},
        {"cut mid-stream", AIProvider::openai, cut, anyText, true, State::offlineError},
        {"silent", AIProvider::anthropic, silent, "The request timed out.", true, State::offlineError, false, 1500},
        {"stalls mid-stream", AIProvider::groq, stalls, "The request timed out.", true, State::offlineError, false,
         1500},
        {"50 MB whole", AIProvider::gemini, huge, "The reply is larger than allowed.", true, State::offlineError},
        {"stream past the limit", AIProvider::openai, hugeStream, "The reply is larger than allowed.", true,
         State::offlineError, false, std::nullopt, kLoweredLimit},
        {"no candidates", AIProvider::gemini, ProviderStandIn::json(R"({"candidates":[]})"),
         "Empty response from Gemini", true, State::offlineError},
        {"html for 200", AIProvider::anthropic, ProviderStandIn::html("<html>ok</html>", 200),
         "The reply could not be read: it is not valid JSON.", true, State::offlineError},
        {"ollama empty", AIProvider::ollama, ProviderStandIn::json(R"({"done":true})"),
         "Empty response \u2014 is Ollama running? Try: ollama pull llama3.2", true, State::offlineError},
        {"long error", AIProvider::gemini, ProviderStandIn::error(Wire::gemini, 500, QString(10'000, 'P')),
         QString(299, 'P') + "\u2026", true, State::offlineError},
        {"long error event", AIProvider::openai,
         ProviderStandIn::stream("data: {\"error\":{\"message\":\"" + QByteArray(10'000, 'P') + "\"}}\n\n"),
         QString(299, 'P') + "\u2026", true, State::offlineError},
        // A key problem named past where the words are cut still opens the key editor.
        {"key phrase past the cut", AIProvider::anthropic,
         ProviderStandIn::error(Wire::anthropic, 400, QString(400, 'P') + " invalid x-api-key: authentication failed"),
         "Missing or invalid API key for Anthropic. Tap Change key to update it.", true, State::needsApiKey, true},
        {"key phrase past the cut in an event", AIProvider::lmStudio,
         ProviderStandIn::stream("data: {\"error\":{\"message\":\"" + QByteArray(400, 'P') + " Unauthorized\"}}\n\n"),
         "LM Studio requires an API key. Tap Change key and paste the token from LM Studio \u2192 Local Server.", true,
         State::offlineError, true},
        {"12 MiB error", AIProvider::lmStudio, ProviderStandIn::floodedError(500, 12 << 20, true), "HTTP 500", true,
         State::offlineError},
    };
    int ran = 0;
    for (const auto& c : cases) {
        // A misspelt name matches no row and would go unnoticed here; the count after the loop
        // catches it.
        if (!names.contains(c.name)) continue;
        ++ran;
        SCOPED_TRACE(c.name);
        bench.answerChats([&c](const ProviderStandIn::Request&) { return c.reply; });
        AIChatModel::Network network = bench.network(c.timeoutMs);
        // Zero leaves the model's own limit in place.
        if (c.maxReplyBytes > 0) network.http.maxReplyBytes = c.maxReplyBytes;
        // A new model for each row, but the history on disk stays: a provider with several rows
        // starts the next from the lines of the one before. That is why only the last message is
        // compared with the row.
        AIChatModel model(network);
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, c.provider));
        model.setInputText("Hello?");
        model.send();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        const ChatMessage reply = model.messages().last();
        if (c.text.isNull()) {
            EXPECT_FALSE(reply.text.isEmpty());
            // The words that came before the cut must not stand as if they were the error's text.
            EXPECT_NE(reply.text, "Hi the");
        } else {
            EXPECT_EQ(reply.text, c.text);
        }
        EXPECT_EQ(reply.isError, c.isError);
        EXPECT_EQ(model.status(c.provider).state, c.state);
        EXPECT_EQ(model.showKeyEditor(), c.keyEditor);
        if (c.isError) {
            // Only the start of the status message is compared, as long as the row's text is.
            // Without fixed words that length is 0, and both sides are empty.
            EXPECT_EQ(model.status(c.provider).errorMessage.value_or(QString()).left(c.text.size()),
                      c.text.isNull() ? QString() : c.text);
        }
        EXPECT_EQ(AIChatStore::load(c.provider).value.value_or(QList<ChatMessage>()), model.messages());
    }
    // Every name asked for must have run, so a case renamed in the table alone fails here instead
    // of dropping out.
    EXPECT_EQ(ran, names.size());
}

TEST_F(ProviderRoundTripTest, RejectedRequestsLandAsErrors) {
    landInTheTranscript({"401", "429", "500 html", "500 json", "400 anthropic", "404 string error", "local 401",
                         "no candidates", "html for 200", "ollama empty"});
}

TEST_F(ProviderRoundTripTest, StreamsLandWhateverTheirShape) {
    landInTheTranscript({"error event", "role only", "no end marker", "split LF", "split CR LF every 7 bytes"});
}

TEST_F(ProviderRoundTripTest, CutSilentAndHugeRepliesEndWithAnError) {
    landInTheTranscript({"cut mid-stream", "silent", "stalls mid-stream", "50 MB whole", "stream past the limit"});
}

// Ten thousand letters are cut to 299 and an ellipsis, 300 characters in all. The key phrases come
// after 400 letters, so they must be looked for in the uncut text. The 12 MiB error has to end
// with its status alone.
TEST_F(ProviderRoundTripTest, AServersWordsAreCutAndAFloodedErrorEndsAtItsCap) {
    landInTheTranscript({"long error", "long error event", "12 MiB error", "key phrase past the cut",
                         "key phrase past the cut in an event"});
}

// A server that sends one byte now and then and never finishes: each byte
// restarts the silence limit, so only the reply's own deadline ends it. What
// came stays, marked as cut off, on screen and on disk.
TEST_F(ProviderRoundTripTest, ATricklingReplyEndsByItselfAtItsDeadline) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
    struct Case {
        AIProvider provider;
        QList<QByteArray> parts;
        QString text;
        bool isError;
        bool interrupted;
    };
    // With nothing received the overdue notice itself becomes the reply, as an error. With "Half"
    // received the words stay, marked as interrupted and not as an error, and the notice goes to
    // the status alone.
    const Case cases[] = {
        {AIProvider::ollama, {}, AIChatModel::kReplyOverdue, true, false},
        {AIProvider::lmStudio, {ProviderStandIn::delta("Half")}, "Half", false, true},
    };
    // One handler serves both cases and tells them apart by the path: /api/chat is Ollama's,
    // anything else here is LM Studio's.
    bench.answerChats([&cases](const ProviderStandIn::Request& request) {
        const bool ollama = request.path == "/api/chat";
        return Reply{.headers = {{"Content-Type", ollama ? "application/json" : "text/event-stream"}},
                     .parts = ollama ? cases[0].parts : cases[1].parts,
                     .end = Reply::End::trickle,
                     .chunked = true,
                     .pauseMs = 100};
    });
    // A silence limit the trickle never reaches; a request's deadline,
    // shorter than the reply's, is not a reply's.
    AIChatModel::Network network = bench.network(1000);
    network.http.deadlineMs = 500;
    // A byte every 100 ms keeps well inside the silence limit of 1000 ms, so that one never fires.
    // An end at 500 ms would mean the request's deadline was used; 2000 ms is the one that counts.
    network.replyDeadlineMs = 2000;
    AIChatModel model(network);
    for (const Case& c : cases) {
        SCOPED_TRACE(displayName(c.provider).toStdString());
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, c.provider));
        model.setInputText("Hello?");
        model.send();
        // Counted anew for each reply, since connections of earlier requests have closed already.
        const int closed = bench.local.closedConnections();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        const ChatMessage last = model.messages().last();
        EXPECT_EQ(last.text, c.text);
        EXPECT_EQ(last.isError, c.isError);
        EXPECT_EQ(last.interrupted, c.interrupted);
        // The status is an error in both cases, even where the transcript keeps the words as an
        // ordinary, interrupted reply.
        EXPECT_EQ(model.status(c.provider).state, AIConnectionState::offlineError);
        EXPECT_EQ(model.status(c.provider).errorMessage, AIChatModel::kReplyOverdue);
        EXPECT_EQ(AIChatStore::load(c.provider).value.value_or(QList<ChatMessage>()), model.messages());
        // The server sees the reply's connection closed.
        EXPECT_TRUE(test::spinUntil([&] { return bench.local.closedConnections() > closed; }));
    }
}

// "New Agent", or another provider, ends the reply under way at once: the
// composer is free again and the server sees the cut. On a switch what came
// of the reply stays with the provider asked, marked as cut off; "New Agent"
// empties the transcript.
TEST_F(ProviderRoundTripTest, NewAgentOrAnotherProviderEndsTheReplyUnderWayAtOnce) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
    bench.answerChats([](const ProviderStandIn::Request& request) {
        if (request.path == "/api/chat") return ProviderStandIn::whole(Wire::ollama, "Done");
        // Only the follow-up question gets a whole answer. Any other sent to LM Studio trickles on
        // without an end, so the first reply can stop only by being ended.
        if (request.json().value("messages").toArray().last().toObject().value("content") == "After?")
            return ProviderStandIn::whole(Wire::openAi, "Done");
        Reply reply = ProviderStandIn::stream(ProviderStandIn::delta("Half"));
        reply.chunked = true;
        reply.end = Reply::End::trickle;
        reply.pauseMs = 100;
        return reply;
    });
    const std::pair<const char*, std::function<void(AIChatModel&)>> ends[] = {
        {"New Agent", [](AIChatModel& model) { model.clearChat(); }},
        {"another provider", [](AIChatModel& model) { model.selectProvider(AIProvider::ollama); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        AIChatModel model(bench.network());
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::lmStudio));
        // The second pass finds the "After?" and "Done" the first one saved for LM Studio, and the
        // sizes below count from an empty transcript.
        model.clearChat();
        model.setInputText("Hello?");
        model.send();
        // Waits until some of the reply is there, so that there is something to keep or to drop.
        ASSERT_TRUE(test::spinUntil([&] { return model.messages().last().text == "Half"; }));
        const int closed = bench.local.closedConnections();
        end(model);
        // No event loop turn lies between the call and this check, so the reply must have ended
        // within the call itself.
        EXPECT_FALSE(model.isLoading());
        EXPECT_TRUE(test::spinUntil([&] { return bench.local.closedConnections() > closed; }));
        // Whatever provider is shown now answers.
        model.setInputText("After?");
        model.send();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        EXPECT_EQ(model.messages().last().text, "Done");
        // Two either way: "New Agent" emptied LM Studio's transcript, and Ollama's had nothing in
        // it before the switch.
        EXPECT_EQ(model.messages().size(), 2);
        const QList<ChatMessage> asked = AIChatStore::load(AIProvider::lmStudio).value.value_or(QList<ChatMessage>());
        if (model.selectedProvider() == AIProvider::lmStudio) {
            EXPECT_EQ(asked, model.messages());
        } else {
            // The question "Hello?" and the part that came. The answer to "After?" must not end up
            // here, since it belongs to Ollama.
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked.last().text, "Half");
            EXPECT_TRUE(asked.last().interrupted);
        }
    }
}

// Three questions to one provider: the first is cancelled after "Half", the second before a word,
// the third is answered. The last request then shows what the model makes of the two cancelled
// ones.
TEST_F(ProviderRoundTripTest, ACancelledReplyKeepsWhatCameAndAnEmptyOneIsNeverSent) {
    ASSERT_FALSE(AIKeychain::set("sk-openai", AIProvider::openai));
    int asked = 0;
    QList<QJsonArray> sent;
    bench.answerChats([&](const ProviderStandIn::Request& request) {
        // Kept request by request, so the third can be compared with what the transcript held by
        // then.
        sent.append(request.json().value("messages").toArray());
        ++asked;
        if (asked == 1) {
            Reply reply = ProviderStandIn::stream(ProviderStandIn::delta("Half"));
            reply.end = Reply::End::hold;
            return reply;
        }
        if (asked == 2) {
            Reply silent;
            silent.answers = false;
            return silent;
        }
        return ProviderStandIn::whole(Wire::openAi, "Done");
    });
    AIChatModel model(bench.network());
    model.selectProvider(AIProvider::openai);
    model.setInputText("One");
    model.send();
    ASSERT_TRUE(test::spinUntil([&] { return model.messages().last().text == "Half"; }));
    model.cancelReply();
    EXPECT_FALSE(model.isLoading());
    // The id is the model's own choice, so it is taken from the message itself; the other fields
    // must read role "model", text "Half", no error, interrupted.
    EXPECT_EQ(model.messages().last(), (ChatMessage{model.messages().last().id, "model", "Half", false, true}));

    model.setInputText("Two");
    model.send();
    ASSERT_TRUE(test::spinUntil([&] { return asked == 2; }));
    // "One", "Half", "Two" and the empty line that waits for the reply. The cancel takes that line
    // away again, which leaves 3.
    EXPECT_EQ(model.messages().size(), 4);
    model.cancelReply();
    EXPECT_FALSE(model.isLoading());
    ASSERT_EQ(model.messages().size(), 3);
    EXPECT_EQ(model.messages().last().text, "Two");

    // A placeholder a quit left empty is not sent either.
    QList<ChatMessage> withEmpty = model.messages();
    // Spaces only, so a test for an empty string would not be enough to leave it out.
    withEmpty.append(line("model", "  "));
    model.setMessages(withEmpty);
    model.setInputText("Three");
    model.send();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    EXPECT_EQ(model.messages().last().text, "Done");
    ASSERT_EQ(sent.size(), 3);
    QStringList contents;
    for (const QJsonValue& message : sent.last()) contents.append(message.toObject().value("content").toString());
    // "Half" is sent although it was interrupted, the blank line is not, and "Two" and "Three"
    // follow each other with no answer between them.
    EXPECT_EQ(contents, (QStringList{"One", "Half", "Two", "Three"}));
    EXPECT_EQ(AIChatStore::load(AIProvider::openai).value.value_or(QList<ChatMessage>()), model.messages());
}

// A reply stopped by the user: what came of it shows the provider answering,
// and its status says so as at a reply's end; a reply stopped before a word
// proves nothing, and the status stays as the last reply left it.
TEST_F(ProviderRoundTripTest, AStoppedReplyOfWhichSomeCameLeavesItsProviderConnected) {
    ASSERT_FALSE(AIKeychain::set("sk-openai", AIProvider::openai));
    int asked = 0;
    bench.answerChats([&asked](const ProviderStandIn::Request&) {
        ++asked;
        if (asked == 1) return ProviderStandIn::error(Wire::openAi, 500, "Overloaded");
        // The second answer begins its stream and sends no event, so the provider has responded
        // but not a word of a reply has come. The third sends "Half"; both are then held open.
        Reply reply = ProviderStandIn::stream(asked == 2 ? QByteArray() : ProviderStandIn::delta("Half"));
        reply.end = Reply::End::hold;
        return reply;
    });
    AIChatModel model(bench.network());
    ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::openai));
    model.setInputText("One");
    model.send();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    // A copy of the whole status, so the check after the second question notices a change in any
    // field compared and not just in the state.
    const AIProviderStatus failed = model.status(AIProvider::openai);
    ASSERT_EQ(failed.state, AIConnectionState::offlineError);

    model.setInputText("Two");
    model.send();
    ASSERT_TRUE(test::spinUntil([&] { return asked == 2; }));
    model.cancelReply();
    EXPECT_EQ(model.status(AIProvider::openai), failed);

    model.setInputText("Three");
    model.send();
    ASSERT_TRUE(test::spinUntil([&] { return model.messages().last().text == "Half"; }));
    // Taken right before the cancel: lastCheck must be no earlier, which shows that the stop
    // itself set it and not an older check.
    const QDateTime stopped = QDateTime::currentDateTime();
    model.cancelReply();
    const AIProviderStatus after = model.status(AIProvider::openai);
    EXPECT_EQ(after.state, AIConnectionState::connected);
    EXPECT_EQ(after.errorMessage, std::nullopt);
    EXPECT_GE(after.lastCheck.value_or(QDateTime()), stopped);
    EXPECT_FALSE(after.isChecking);
}

// A key travels only under TLS the system's trust store accepts, or to this
// machine.
TEST_F(ProviderRoundTripTest, AKeyGoesOnlyOverVerifiedTlsOrToThisMachine) {
    ASSERT_FALSE(AIKeychain::set("sk-openai", AIProvider::openai));
    bench.answerChats([](const ProviderStandIn::Request&) { return ProviderStandIn::whole(Wire::openAi, "Hi"); });
    AIChatModel::Network untrusted = bench.network();
    // The bench's servers have certificates from its own test authority, which the default
    // configuration does not know, so the handshake must fail.
    untrusted.http.tls = ChatHttpClient::defaultTlsConfiguration();
    AIChatModel::Network plain = bench.network();
    // Plain HTTP to an address from a block reserved for documentation, so it is certainly not
    // this machine. The key must be refused before a connection matters.
    plain.endpoints.openai = QUrl("http://192.0.2.1:8080");
    for (const AIChatModel::Network& network : {untrusted, plain}) {
        AIChatModel model(network);
        model.selectProvider(AIProvider::openai);
        model.setInputText("Hello?");
        model.send();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        EXPECT_TRUE(model.messages().last().isError);
        EXPECT_EQ(model.status(AIProvider::openai).state, AIConnectionState::offlineError);
    }
    // Checked before the last send. It speaks for the untrusted case, since the plain one points
    // away from the bench; that one is pinned down below by the words of its refusal.
    EXPECT_TRUE(bench.chatRequests().isEmpty());
    AIChatModel model(plain);
    model.selectProvider(AIProvider::openai);
    model.setInputText("Hello?");
    model.send();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    EXPECT_EQ(model.messages().last().text, "Refused to send the key to 192.0.2.1 over an unencrypted connection.");
}

// A certificate OpenSSL refuses as too weak is one Qt has no name for
// ("Unknown error"): the transcript names what was too weak.
TEST_F(ProviderRoundTripTest, ACertificateTooWeakToTrustIsRefusedForItsKey) {
    ASSERT_FALSE(AIKeychain::set("sk-openai", AIProvider::openai));
    // The bench's own authority issues it, so the weak key is the reason left for refusing it.
    const test::WeakTlsServer weak(
        bench.authority.issueWeak({"localhost"}, test::TestCertificateAuthority::Weakness::rsa1024Key));
    ASSERT_TRUE(weak.isListening());
    AIChatModel::Network network = bench.network();
    network.endpoints.openai = weak.url("");
    AIChatModel model(network);
    const QString said = "The server's certificate was refused: its key is too weak (RSA, 1024 bits).";
    // The check made on selection meets the certificate first, so the status already has the words
    // before a question is sent.
    ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::openai));
    EXPECT_EQ(model.status(AIProvider::openai).errorMessage, said);
    model.setInputText("Hello?");
    model.send();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    EXPECT_TRUE(model.messages().last().isError);
    EXPECT_EQ(model.messages().last().text, said);
}

// A reply cut off by a kill can no longer arrive: read back, it says so
// rather than waiting as the reply under way.
TEST_F(ProviderRoundTripTest, AReplyCutOffByAKillIsReadBackAsInterrupted) {
    ASSERT_FALSE(AIKeychain::set("sk-openai", AIProvider::openai));
    bench.answerChats([](const ProviderStandIn::Request&) {
        Reply reply = ProviderStandIn::stream({});
        // Two parts with a pause before the second, index 1, which lasts until resume() is called.
        // It holds the reply at "Half" for as long as the test needs.
        reply.parts = {ProviderStandIn::delta("Half"), ProviderStandIn::delta(" and the rest") + "data: [DONE]\n\n"};
        reply.waitBefore = {1};
        return reply;
    });
    AIChatModel model(bench.network());
    ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::openai));
    // An empty reply an older version left behind.
    model.setMessages({line("user", "Before"), line("model", "")});
    model.setInputText("Hello?");
    model.send();
    ASSERT_TRUE(test::spinUntil([this] { return bench.cloud.waiting() == 1; }));
    // What a kill now would leave on the disk (the stream's save is due within its period).
    ASSERT_TRUE(test::spinUntil([] {
        // Read from the disk on each turn, because the save comes some time after the words do.
        // Four messages: the two set above, the question and the half reply.
        const auto stored = AIChatStore::load(AIProvider::openai).value.value_or(QList<ChatMessage>());
        return stored.size() == 4 && stored.last().text == "Half";
    }));
    // In the running model the reply is still under way; only a reader that starts from the disk
    // may call it interrupted.
    EXPECT_FALSE(model.messages().last().interrupted);
    {
        // A second model over the same histories stands for the program started again. It is gone
        // at the end of the block, before the first one goes on writing.
        AIChatModel afterTheKill(bench.network());
        const QList<ChatMessage> shown = afterTheKill.messages();
        ASSERT_EQ(shown.size(), 4);
        // Both replies that can no longer arrive are marked, the empty one and the half one, and
        // the user's own lines are not.
        EXPECT_TRUE(shown[1].interrupted);
        EXPECT_EQ(shown[3].text, "Half");
        EXPECT_TRUE(shown[3].interrupted);
        EXPECT_FALSE(shown[0].interrupted || shown[2].interrupted);
    }
    // Where the reply does arrive, nothing of it is left marked.
    bench.cloud.resume();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    EXPECT_EQ(model.messages().last().text, "Half and the rest");
    // The finished reply is saved over the half one, and the history on disk must not keep a mark
    // either.
    EXPECT_FALSE(AIChatStore::load(AIProvider::openai).value->last().interrupted);
}

// Whole replies that add up past what a history may hold: the oldest go,
// from the file and the transcript alike, and the chat says so.
TEST_F(ProviderRoundTripTest, RepliesPastWhatAHistoryHoldsPushTheOldestOutAndSaySo) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    // Three such replies are 27 MiB and still fit; the fourth makes 36 MiB, which does not.
    const QString big(9 * 1024 * 1024, 'y');
    bench.answerChats([&big](const ProviderStandIn::Request&) { return ProviderStandIn::whole(Wire::ollama, big); });
    AIChatModel model(bench.network());
    ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::ollama));
    for (const char* question : {"One", "Two", "Three"}) {
        model.setInputText(question);
        model.send();
        ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
        // Compares sizes, so a failure does not print nine million characters.
        ASSERT_EQ(model.messages().last().text.size(), big.size());
        EXPECT_TRUE(model.historyNotice().isEmpty());
    }
    model.setInputText("Four");
    model.send();
    ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
    EXPECT_EQ(model.historyNotice(),
              "The Ollama chat history grew too large to be saved whole: its oldest 2 "
              "messages were removed.");
    // Eight messages less the first question and its answer leave 6, and the transcript now starts
    // at "Two".
    ASSERT_EQ(model.messages().size(), 6);
    EXPECT_EQ(model.messages().first().text, "Two");
    // The bound is checked on the file itself, since text can grow when it is written out.
    EXPECT_LE(QFileInfo(AIChatStore::historyPath(AIProvider::ollama)).size(), AIChatStore::kMaxWrittenBytes);
    EXPECT_EQ(AIChatStore::load(AIProvider::ollama).value.value_or(QList<ChatMessage>()), model.messages());
}

// A session longer than the history's count, its history saved or not (the
// chat folder cannot be made): what the history no longer keeps leaves the
// transcript, and each request carries only what it keeps.
TEST_F(ProviderRoundTripTest, ALongSessionKeepsAndSendsNoMoreThanItsHistory) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    QList<QStringList> sent;
    bench.answerChats([&sent](const ProviderStandIn::Request& request) {
        QStringList texts;
        for (const QJsonValue& message : request.json().value("messages").toArray()) {
            texts.append(message.toObject().value("content").toString());
        }
        sent.append(texts);
        return ProviderStandIn::whole(Wire::ollama, "Answer " + QString::number(sent.size()));
    });
    // Exactly as many messages as a history may hold, so each question and its answer must push
    // two out.
    QList<ChatMessage> full;
    for (int i = 0; i < AIChatStore::kMaxMessages; ++i) {
        full.append(ChatMessage{.role = i % 2 ? "model" : "user", .text = "Earlier " + QString::number(i)});
    }
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        const QString folder = AIChatStore::historyFolder();
        // The second pass starts without the folder the first one wrote to, and a folder that was
        // never made counts as removed.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // A plain file under the folder's name, so the folder cannot be created and nothing can be
        // saved.
        if (!saved) ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
        AIChatModel model(bench.network());
        ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::ollama));
        model.setMessages(full);
        for (const char* question : {"One", "Two"}) {
            SCOPED_TRACE(question);
            model.setInputText(question);
            model.send();
            ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
            const QList<ChatMessage> kept = model.messages();
            ASSERT_EQ(kept.size(), AIChatStore::kMaxMessages);
            // The answers are numbered over both passes, so the second pass expects 3 and 4, and
            // an old answer cannot be mistaken for the new one.
            EXPECT_EQ(kept.last().text, "Answer " + QString::number(sent.size()));
            if (saved) EXPECT_EQ(AIChatStore::load(AIProvider::ollama).value.value_or(QList<ChatMessage>()), kept);
            // The request: the history as it now stands, but for the reply.
            QStringList asked;
            // The last message is the reply, which did not exist when the request went out. So a
            // request has one message fewer than the history may hold.
            for (const ChatMessage& message : kept.first(kept.size() - 1)) asked.append(message.text);
            EXPECT_EQ(sent.last(), asked);
            // Dropping messages by count brings no notice. It appears only where saving fails, and
            // the trimming must work there just the same.
            EXPECT_EQ(model.historyNotice().isEmpty(), saved);
        }
        // Two questions and two answers pushed out "Earlier 0" to "Earlier 3".
        EXPECT_EQ(model.messages().first().text, "Earlier 4");
        // Removed again, or the plain file would stay in the way of the chat folder.
        if (!saved) ASSERT_TRUE(QFile::remove(folder));
    }
}

// The program ends where the model's next queued work would run: quit is
// announced, and that work never comes.
class QuitBeforeTheNextCall : public QObject {
public:
    // Filters what is delivered to the model. The model must outlive the installation, and a
    // filter that is destroyed is dropped by Qt.
    explicit QuitBeforeTheNextCall(QObject* model) { model->installEventFilter(this); }
    bool quit = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // MetaCall is how Qt delivers a queued call. Everything else passes, and so does whatever
        // comes after the one call caught.
        if (quit || event->type() != QEvent::MetaCall) return false;
        // Set before quit is announced, so events delivered to the model meanwhile are not caught
        // a second time.
        quit = true;
        watched->removeEventFilter(this);
        // The signal is private to its class and cannot be emitted from here, so it is invoked by
        // name. On this thread the call is direct: what is connected to it directly has run by the
        // next line.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        // True swallows the event, so the queued work is lost, as it would be when the program
        // ends.
        return true;
    }
};

// A whole reply saved only once its callback has returned is saved all the
// same when the program quits right after it came.
TEST_F(ProviderRoundTripTest, AReplyThatCameJustBeforeQuitIsSaved) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::ollama));
    bench.answerChats(
        [](const ProviderStandIn::Request&) { return ProviderStandIn::whole(Wire::ollama, "Just in time"); });
    AIChatModel model(bench.network());
    ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, AIProvider::ollama));
    // Installed once the selection has settled, so the calls of the status check do not set it
    // off; the next one caught belongs to the reply.
    QuitBeforeTheNextCall quitting(&model);
    model.setInputText("Hello?");
    model.send();
    ASSERT_TRUE(test::spinUntil([&quitting] { return quitting.quit; }));
    const QList<ChatMessage> stored = AIChatStore::load(AIProvider::ollama).value.value_or(QList<ChatMessage>());
    // With the queued call lost, the question and the reply can be on disk only because the quit
    // saved them.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.last().text, "Just in time");
    EXPECT_FALSE(stored.last().interrupted);
}

// A provider's redirect is its answer, never followed: the key would go
// with the request to wherever it points.
TEST_F(ProviderRoundTripTest, ARedirectIsNeverFollowedWithTheKey) {
    // The certificate covers both names, so a redirect that was followed would succeed here and be
    // recorded, not fail over TLS.
    ProviderStandIn elsewhere{bench.authority.issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")})};
    elsewhere.setHandler([](const ProviderStandIn::Request&) {
        return ProviderStandIn::stream(ProviderStandIn::delta("Answered elsewhere") + "data: [DONE]\n\n");
    });
    QUrl target = elsewhere.base();
    target.setHost("127.0.0.1");  // another host than the provider's localhost
    for (const auto& [provider, key, address] :
         {std::tuple{AIProvider::openai, "sk-openai", "/v1/chat/completions"},
          std::tuple{AIProvider::gemini, "AIza-gem", "/v1beta/models/gemini-2.0-flash:generateContent"}}) {
        ASSERT_FALSE(AIKeychain::set(key, provider));
        // The codes differ in whether a client repeats the POST with its body or turns it into a
        // GET; either would show up at the other server.
        for (const int status : {301, 302, 303, 307, 308}) {
            SCOPED_TRACE(displayName(provider).toStdString() + " " + std::to_string(status));
            const QByteArray location = target.toString().toUtf8() + address;
            // Captured by value, since the handler outlives this turn of the loop, in which both
            // are declared.
            bench.answerChats([location, status](const ProviderStandIn::Request&) {
                Reply moved = ProviderStandIn::html("<a>moved</a>", status);
                moved.headers.append({"Location", location});
                return moved;
            });
            AIChatModel model(bench.network());
            ASSERT_TRUE(test::ProviderTestBench::selectSettled(model, provider));
            model.setInputText("Hello?");
            model.send();
            ASSERT_TRUE(test::ProviderTestBench::replyEnded(model));
            // The body is HTML without an error message to show, so the transcript falls back on
            // the bare status.
            EXPECT_EQ(model.messages().last().text, "HTTP " + QString::number(status));
            EXPECT_TRUE(model.messages().last().isError);
        }
    }
    // The replies above ended with the redirects: a followed one would have come here first.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(ProviderRoundTripTest, NothingIsSentWithoutAKeyOrAnEnabledServer) {
    // "local" only enables a local server. For DeepSeek it is no key, so it must be treated like
    // Anthropic's missing one and Ollama's server that was never enabled.
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::deepseek));
    AIChatModel model(bench.network());
    for (const AIProvider provider : {AIProvider::deepseek, AIProvider::anthropic, AIProvider::ollama}) {
        model.selectProvider(provider);
        // Closed first, as the selection may have opened it, so that finding it open shows that
        // send() did it.
        model.setShowKeyEditor(false);
        model.setInputText("Hello?");
        model.send();
        EXPECT_TRUE(model.showKeyEditor());
        // The typed question stays in the composer, ready to be sent once a key is there, and
        // nothing enters the transcript.
        EXPECT_EQ(model.inputText(), "Hello?");
        EXPECT_TRUE(model.messages().isEmpty());
        EXPECT_FALSE(model.isLoading());
    }
    EXPECT_EQ(model.status(AIProvider::anthropic).state, AIConnectionState::needsApiKey);
    model.setInputText(" \n ");
    model.send();
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(bench.chatRequests().isEmpty());
}

}  // namespace
}  // namespace vantle
