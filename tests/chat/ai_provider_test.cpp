/*
 * Fixes the texts and tables that the provider picker and status display rely on: names, kinds,
 * default models, hints and model labels. Expected values are written out, so an edit to the
 * tables shows up here. Positions matter as well as content, since some checks go by index.
 */
#include "chat/ai_provider.h"
#include "chat/ai_provider_status.h"
#include "chat/groq_chat_models.h"
#include "chat/open_router_chat_models.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(AIProvider, NamesKindsAndModelsInPickerOrder) {
    QStringList names, models;
    for (const AIProvider provider : allAIProviders()) {
        names << displayName(provider);
        models << defaultModel(provider);
        // Only providers of the key kind require a key; hosted and local ones do not.
        EXPECT_EQ(requiresAPIKey(provider), kindOf(provider) == AIProviderKind::keyProvider);
        EXPECT_TRUE(keyPageURL(provider).startsWith("https://"));
    }
    EXPECT_EQ(names[6], "Groq");
    // Display names and raw values are separate sets; a stored value must not be looked up by what
    // the user sees.
    EXPECT_FALSE(aiProviderFromRawValue("Groq")) << "the display name is no raw value";
    EXPECT_EQ(models[0], QString::fromUtf8("Ultra \u00B7 48K context"));
    EXPECT_EQ(models[9], "local model (LM Studio)");

    QList<AIProviderKind> kinds;
    for (const AIProvider provider : allAIProviders()) kinds << kindOf(provider);
    // With the three local servers from index 9 on, this makes twelve. The counts do not fix the
    // order of the first nine.
    EXPECT_EQ(kinds.count(AIProviderKind::hostedPlate), 3);
    EXPECT_EQ(kinds.count(AIProviderKind::keyProvider), 6);
    EXPECT_EQ(kinds.mid(9), QList<AIProviderKind>(3, AIProviderKind::localServer));
    EXPECT_EQ(ollamaModel(AIProvider::hermes), "hermes3");
    // An empty name stands for a local server that is not addressed by an Ollama model.
    EXPECT_EQ(ollamaModel(AIProvider::lmStudio), "");
    EXPECT_EQ(
        setupHint(AIProvider::groq),
        QString::fromUtf8("Paste your Groq API key. AES-256 encrypted in the keyring \u2014 only sent to Groq when "
                          "you chat."));
    EXPECT_TRUE(keyPageURL(AIProvider::hermes).endsWith("/library/hermes3"));
}

TEST(AIProviderStatus, DetailTextShowsTheVerdictTheLastCheckAndOneHint) {
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0, 5));
    // Built with the same formatter as the status text, so the check below is what proves that the
    // seconds are shown: 05 comes from no other part of this time.
    const QString checked = "Last check: " + AIProviderStatus::formatTime(noon);
    EXPECT_TRUE(checked.contains("05"));
    // The state picks the hint. An error text appears only with offlineError and only if not
    // empty, so the "old" one left on a connected status is hidden. A time that was never set
    // shows as a dash.
    const struct {
        AIProviderStatus status;
        QStringList lines;
    } cases[] = {
        {{AIConnectionState::needsApiKey, noon, QString("ignored"), false},
         {QString::fromUtf8("\U0001F7E1 Needs API Key"), checked, "Add an API key to connect."}},
        {{AIConnectionState::offlineError, noon, QString(""), false},
         {QString::fromUtf8("\U0001F534 Offline / Error"), checked}},
        {{AIConnectionState::offlineError, {}, QString("HTTP 500"), false},
         {QString::fromUtf8("\U0001F534 Offline / Error"), QString::fromUtf8("Last check: \u2014"), "Error: HTTP 500"}},
        {AIProviderStatus::initial(),
         {QString::fromUtf8("\u26AA Not Configured"), QString::fromUtf8("Last check: \u2014"),
          "Tap Enable to configure this provider."}},
        {{AIConnectionState::connected, noon, QString("old"), false},
         {QString::fromUtf8("\U0001F7E2 Connected"), checked}},
    };
    // Lines are joined without a trailing break, so a status without a hint ends after the time.
    for (const auto& test : cases) EXPECT_EQ(test.status.detailText(), test.lines.join('\n'));
}

TEST(OpenRouterChatModels, OffersTheBuiltInModelsNamedByTheirIds) {
    const QList<OpenRouterModelChoice> choices = OpenRouterChatModels::builtInChoices();
    ASSERT_EQ(choices.size(), 9);
    EXPECT_EQ(choices.first().id, "openrouter/auto");
    // Built-in models have no name apart from their id, so the label shows the id once instead of
    // "id · id"; an empty name from the server is treated the same below.
    for (const OpenRouterModelChoice& choice : choices) EXPECT_EQ(choice.label(), choice.id);
    EXPECT_EQ(OpenRouterModelChoice::fromServer("openai/gpt-4o", "GPT-4o").label(),
              QString::fromUtf8("GPT-4o \u00B7 openai/gpt-4o"));
    EXPECT_EQ(OpenRouterModelChoice::fromServer("x/y", "").label(), "x/y");
    EXPECT_EQ(GroqChatModels::all().size(), 6);
    // The default has to stay first in the list.
    EXPECT_EQ(GroqChatModels::all().first(), GroqChatModels::defaultModel());
}

}  // namespace
}  // namespace vantle
