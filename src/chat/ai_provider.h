#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The chat's back-ends, in picker order. The raw value is the stored identity
// (the selection, the history and the key bundle); only groq's differs from
// its display name ("Grok" against "Groq").
enum class AIProvider {
    fernquill,
    fernquillSuper,
    fernquillCode,
    gemini,
    openai,
    anthropic,
    groq,
    deepseek,
    openRouter,
    lmStudio,
    ollama,
    hermes,
};

enum class AIProviderKind { hostedPlate, keyProvider, localServer };

QString rawValue(AIProvider provider);
std::optional<AIProvider> aiProviderFromRawValue(const QString& raw);
QList<AIProvider> allAIProviders();

AIProviderKind kindOf(AIProvider provider);
QString displayName(AIProvider provider);
bool requiresAPIKey(AIProvider provider);
QString defaultModel(AIProvider provider);
// The model the Ollama connection test looks for; empty for other providers.
QString ollamaModel(AIProvider provider);
QString keyPageURL(AIProvider provider);
QString keyPageTitle(AIProvider provider);
QString setupHint(AIProvider provider);

inline size_t qHash(AIProvider provider, size_t seed = 0) { return ::qHash(static_cast<int>(provider), seed); }

}  // namespace vantle
