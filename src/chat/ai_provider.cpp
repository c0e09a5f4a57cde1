/*
 * Answers questions about a provider from one constant table with a row for each. The kind, names,
 * default model and key page are read by using the enum value as the row number, while conversion
 * to and from raw values goes through a second table built from the first. Setup hints and the
 * model names for the connection test are chosen by switches instead, so a new provider means
 * looking at those as well as at the table.
 */
#include "chat/ai_provider.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using P = AIProvider;
using Kind = AIProviderKind;

// The text pointers refer to string literals, so a row owns nothing and the table can be constant.
struct ProviderFacts {
    P provider;
    const char* raw;
    const char* displayName;
    Kind kind;
    const char* defaultModel;
    const char* keyPage;
    const char* keyPageTitle;
};

constexpr const char* kFernquillPage = "https://vantle.app/fernquill-ai/";

// Rows must stand in the order of the enum: gemini has the value 3, so its facts must be the
// fourth row. A swapped pair would still compile and give each provider the other's facts. The raw
// texts are stored identities, so changing one would cut a provider off from what was saved under
// the old text.
constexpr ProviderFacts kProviders[] = {
    {P::fernquill, "fq.AI", "fq.AI", Kind::hostedPlate, "Ultra \u00B7 48K context", kFernquillPage,
     "built in - no key"},
    {P::fernquillSuper, "fq.AI Super", "fq.AI Super", Kind::hostedPlate, "Super \u00B7 24K context", kFernquillPage,
     "built in - no key"},
    {P::fernquillCode, "fq.AI FernCode", "fq.AI FernCode", Kind::hostedPlate, "FernCode \u00B7 live 2026",
     kFernquillPage, "built in - no key"},
    {P::gemini, "Gemini", "Gemini", Kind::keyProvider, "gemini-2.0-flash", "https://aistudio.google.com/apikey",
     "Google AI Studio"},
    {P::openai, "OpenAI", "OpenAI", Kind::keyProvider, "gpt-4o-mini", "https://platform.openai.com/api-keys",
     "OpenAI Platform"},
    {P::anthropic, "Anthropic", "Anthropic", Kind::keyProvider, "claude-3-5-haiku-20241022",
     "https://console.anthropic.com/settings/keys", "Anthropic Console"},
    {P::groq, "Grok", "Groq", Kind::keyProvider, "llama-3.3-70b-versatile", "https://console.groq.com/keys",
     "Groq Console"},
    {P::deepseek, "DeepSeek", "DeepSeek", Kind::keyProvider, "deepseek-chat", "https://platform.deepseek.com/api_keys",
     "DeepSeek Platform"},
    {P::openRouter, "OpenRouter", "OpenRouter", Kind::keyProvider, "openrouter/auto", "https://openrouter.ai/keys",
     "OpenRouter"},
    {P::lmStudio, "LM Studio", "LM Studio", Kind::localServer, "local model (LM Studio)", "https://lmstudio.ai/",
     "lmstudio.ai"},
    {P::ollama, "Ollama", "Ollama", Kind::localServer, "llama3.2", "https://ollama.com/download", "ollama.com"},
    {P::hermes, "Hermes", "Hermes", Kind::localServer, "hermes3", "https://ollama.com/library/hermes3",
     "Ollama Hermes3"},
};

// Copied from the table at compile time, so each raw text is written once. The 12 must follow the
// number of rows: with 13 rows and 12 cases, the last provider would have facts but no raw value
// entry.
constexpr RawValueCases<P, 12> kRawValues = [] {
    RawValueCases<P, 12> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = {kProviders[i].provider, kProviders[i].raw};
    return cases;
}();

// There is no range check: the provider must be one of the enumerators.
const ProviderFacts& factsOf(AIProvider provider) { return kProviders[static_cast<int>(provider)]; }

}  // namespace

QString rawValue(AIProvider provider) { return rawValueOf(kRawValues, provider); }

std::optional<AIProvider> aiProviderFromRawValue(const QString& raw) { return caseForRawValue(kRawValues, raw); }

QList<AIProvider> allAIProviders() { return allCasesOf(kRawValues); }

AIProviderKind kindOf(AIProvider provider) { return factsOf(provider).kind; }

QString displayName(AIProvider provider) { return QString::fromUtf8(factsOf(provider).displayName); }

// Also false for local servers, including the one whose setup hint calls a key optional.
bool requiresAPIKey(AIProvider provider) { return kindOf(provider) == Kind::keyProvider; }

// Decoded as UTF-8 because some rows hold a middle dot, which takes two bytes.
QString defaultModel(AIProvider provider) { return QString::fromUtf8(factsOf(provider).defaultModel); }

// These names repeat the default models in the table and the pull commands in the setup hints, so
// they change together.
QString ollamaModel(AIProvider provider) {
    switch (provider) {
    case P::ollama: return QStringLiteral("llama3.2");
    case P::hermes: return QStringLiteral("hermes3");
    default: return {};
    }
}

QString keyPageURL(AIProvider provider) { return QString::fromUtf8(factsOf(provider).keyPage); }

QString keyPageTitle(AIProvider provider) { return QString::fromUtf8(factsOf(provider).keyPageTitle); }

// Hosted and key providers are answered by kind; local servers leave the first switch and get a
// text of their own from the second.
QString setupHint(AIProvider provider) {
    switch (kindOf(provider)) {
    case Kind::hostedPlate:
        return QStringLiteral(
            "fq.AI is built in. Sign in with your fernquillAI email and password to use the same account, quota, and "
            "Pro as the Mac app. Guest chat still works without an account. FernCode is the coding plate. Offline "
            "falls back to an on-device knowledge base.");
    case Kind::keyProvider:
        // Uses the display name, so groq's hint says "Groq", not the stored "Grok".
        return "Paste your " + displayName(provider) +
               " API key. AES-256 encrypted in the keyring \u2014 only sent to " + displayName(provider) +
               " when you chat.";
    case Kind::localServer: break;
    }
    switch (provider) {
    case P::lmStudio:
        return QStringLiteral(
            "Start LM Studio locally and load a model. API key is optional \u2014 leave blank and tap Enable if your "
            "server has no auth (default: localhost:1234).");
    case P::ollama:
        return QStringLiteral(
            "Install Ollama and run a model locally (e.g. ollama pull llama3.2). No API key needed \u2014 tap Enable "
            "when Ollama is running on localhost:11434.");
    // Among the present local servers just hermes gets here; a new one without its own case would
    // show this text too.
    default:
        return QStringLiteral(
            "Install Ollama and pull Hermes: ollama pull hermes3. No API key needed \u2014 tap Enable when Ollama is "
            "running on localhost:11434.");
    }
}

}  // namespace vantle
