/*
 * Checks how raw provider responses become replies, error messages and model lists. Bodies are
 * fixture files or short inline JSON, passed straight to the decoder, so no network is involved.
 * The tests separate a body that is not JSON from JSON that lacks the expected part, because the
 * two give different results. Rejected requests go through AIChatModel, which picks the wording
 * shown to the user from the body, the status and the provider's name.
 */
#include "chat/chat_reply_decoder.h"

#include "chat/ai_chat_model.h"
#include "chat/open_router_chat_models.h"
#include "chat_fixtures.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using DecodedReply = ChatReplyDecoder::Reply;
using test::chatFixture;

TEST(ChatReplyDecoderTest, ReadsEachProvidersWholeReply) {
    using Decode = DecodedReply (*)(const QByteArray&);
    // Three outcomes are told apart. Text that is present counts even if trimming leaves nothing,
    // as with "  \n". Valid JSON without a string in the expected place, be it an empty list, a
    // number or a bare "[]", is missing. HTML or an empty body does not parse and is unreadable.
    const struct {
        const char* name;
        Decode decode;
        QByteArray body;
        DecodedReply::Kind kind;
        QString text;
    } cases[] = {
        {"gemini", ChatReplyDecoder::geminiReply, chatFixture("gemini-reply.json"), DecodedReply::Kind::text,
         "Hello from Gemini"},
        {"gemini blanks", ChatReplyDecoder::geminiReply, R"({"candidates":[{"content":{"parts":[{"text":"  \n"}]}}]})",
         DecodedReply::Kind::text, ""},
        {"gemini none", ChatReplyDecoder::geminiReply, R"({"candidates":[]})", DecodedReply::Kind::missing, {}},
        {"gemini number",
         ChatReplyDecoder::geminiReply,
         R"({"candidates":[{"content":{"parts":[{"text":1}]}}]})",
         DecodedReply::Kind::missing,
         {}},
        {"anthropic", ChatReplyDecoder::anthropicReply, chatFixture("anthropic-reply.json"), DecodedReply::Kind::text,
         "Hello from Claude"},
        {"anthropic none", ChatReplyDecoder::anthropicReply, R"({"content":[]})", DecodedReply::Kind::missing, {}},
        {"anthropic html",
         ChatReplyDecoder::anthropicReply,
         chatFixture("server-error.html"),
         DecodedReply::Kind::unreadable,
         {}},
        {"ollama", ChatReplyDecoder::ollamaReply, chatFixture("ollama-reply.json"), DecodedReply::Kind::text,
         "Hello from Ollama"},
        {"ollama none", ChatReplyDecoder::ollamaReply, R"({"message":{}})", DecodedReply::Kind::missing, {}},
        {"ollama array", ChatReplyDecoder::ollamaReply, "[]", DecodedReply::Kind::missing, {}},
        {"ollama empty", ChatReplyDecoder::ollamaReply, "", DecodedReply::Kind::unreadable, {}},
    };
    for (const auto& c : cases) {
        // The decoders share one signature, so the provider's function is simply part of the case.
        const DecodedReply reply = c.decode(c.body);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.text, c.text) << c.name;
    }
}

TEST(ChatReplyDecoderTest, TurnsARejectedRequestIntoItsMessage) {
    // A key problem, seen from the status or the words, replaces the server's message with advice
    // on changing the key, worded differently for OpenRouter and LM Studio. Other messages are
    // shown as sent, and a body without a usable one gives "HTTP 500". Long text is cut to 300
    // characters: 400 letters become 299 and an ellipsis. The key phrase is looked for before that
    // cut, or the cases with 400 letters in front of it would miss it.
    const struct {
        QByteArray body;
        int status;
        const char* provider;
        QString message;
    } cases[] = {
        {chatFixture("openai-error.json"), 401, "OpenAI",
         "Missing or invalid API key for OpenAI. Tap Change key to update it."},
        {chatFixture("openai-error.json"), 401, "OpenRouter",
         "Missing or invalid OpenRouter API key. Tap Change key and paste your key (starts with sk-or-)."},
        {"", 401, "OpenRouter", "Invalid or missing API key for OpenRouter."},
        {R"({"error":{"message":"Unauthorized"}})", 401, "LM Studio",
         "LM Studio requires an API key. Tap Change key and paste the token from LM Studio \u2192 Local Server."},
        {chatFixture("rate-limit-error.json"), 429, "Groq",
         "Rate limit reached for gpt-4o-mini in organization org-1 on requests per min (RPM): Limit 3, Used 3, Requested 1."},
        {chatFixture("server-error.html"), 500, "DeepSeek", "HTTP 500"},
        {chatFixture("string-error.json"), 404, "Ollama", "HTTP 404"},
        {chatFixture("top-level-message-error.json"), 400, "Gemini", "Forbidden: this project may not use that model"},
        {R"({"error":{"message":"messages: roles must alternate"}})", 400, "Anthropic",
         "messages: roles must alternate"},
        {R"({"error":{"message":"Your API key was rejected"}})", 400, "Anthropic",
         "Missing or invalid API key for Anthropic. Tap Change key to update it."},
        // The key phrase past where the words are cut still names a key problem.
        {R"({"error":{"message":")" + QByteArray(400, 'P') + R"( Invalid API key."}})", 400, "Groq",
         "Missing or invalid API key for Groq. Tap Change key to update it."},
        {R"({"message":")" + QByteArray(400, 'P') + R"( unauthorized"})", 400, "OpenRouter",
         "Missing or invalid OpenRouter API key. Tap Change key and paste your key (starts with sk-or-)."},
        {R"({"error":{"message":")" + QByteArray(400, 'P') + R"("}})", 400, "Groq", QString(299, 'P') + "\u2026"},
    };
    for (const auto& c : cases) {
        // Compares the whole error, so the provider and the status must come through unchanged
        // along with the message.
        const ProviderError error = AIChatModel::httpError(c.body, c.status, c.provider);
        EXPECT_EQ(error, (ProviderError{c.provider, c.status, c.message})) << c.body.constData();
    }
    EXPECT_EQ(ChatReplyDecoder::errorMessage("[]"), std::nullopt);
    // A message inside "error" that is not a string is passed over, and the outer one is used
    // instead.
    EXPECT_EQ(ChatReplyDecoder::errorMessage(R"({"error":{"message":7},"message":"outer"})"), QString("outer"));
}

TEST(ChatReplyDecoderTest, MergesTheOpenRouterListWithTheBuiltInModels) {
    const std::optional<QList<OpenRouterModelChoice>> models = ChatReplyDecoder::openRouterModels(
        chatFixture("openrouter-models.json"));
    // Stops the test if nothing was decoded, since the list is dereferenced next.
    ASSERT_TRUE(models);
    QStringList ids;
    for (const OpenRouterModelChoice& model : *models) ids.append(model.id);
    // The order is part of the result. In the last four, case is ignored: by plain character codes
    // "Zeta/last" would come before "mistralai/Mistral-7B", as capitals sort first.
    EXPECT_EQ(ids, (QStringList{"openrouter/auto", "openai/gpt-4o-mini", "google/gemini-2.0-flash-001",
                                "meta-llama/llama-3.3-70b-instruct", "qwen/qwen3-coder:free",
                                "nvidia/llama-3.3-nemotron-super-49b-v1:free",
                                "mistralai/mistral-small-3.1-24b-instruct:free", "anthropic/claude-3.5-sonnet",
                                "mistralai/Mistral-7B", "mistralai/mistral-large", "openai/gpt-4o", "Zeta/last"}));
    // This entry and the last are named by their id, while the one between them has a name of its
    // own.
    EXPECT_EQ(models->at(8).name, "mistralai/Mistral-7B");
    EXPECT_EQ(models->at(10).name, "OpenAI: GPT-4o");
    EXPECT_EQ(models->at(11).name, "Zeta/last");
    // JSON whose "data" is not a list still gives the built-in models to choose from; a body that
    // is no JSON at all gives no list, so a caller can tell that the request failed.
    EXPECT_EQ(ChatReplyDecoder::openRouterModels(R"({"data":{"id":"x"}})"), OpenRouterChatModels::builtInChoices());
    EXPECT_EQ(ChatReplyDecoder::openRouterModels("<html>"), std::nullopt);
}

TEST(ChatReplyDecoderTest, ListsOllamasInstalledModels) {
    EXPECT_EQ(ChatReplyDecoder::ollamaModelNames(chatFixture("ollama-tags.json")), QStringList{"llama3.2:latest"});
    // An empty list is a valid answer: the server runs but has no models installed. It must not be
    // confused with the unusable bodies below, which give no value.
    EXPECT_EQ(ChatReplyDecoder::ollamaModelNames(R"({"models":[]})"), QStringList());
    // Being valid JSON is not enough: "models" has to be there, be an array and hold objects. The
    // 1 in the first body makes the whole answer unusable, not just that entry.
    for (const QByteArray& body :
         {QByteArray(R"({"models":[1]})"), QByteArray("{}"), QByteArray("ok"), QByteArray(R"({"models":{}})")}) {
        EXPECT_EQ(ChatReplyDecoder::ollamaModelNames(body), std::nullopt) << body.constData();
    }
}

}  // namespace
}  // namespace vantle
