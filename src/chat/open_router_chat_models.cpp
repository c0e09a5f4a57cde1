/*
 * Holds a fixed list of model ids, built on the first call, and can wrap each id as a choice for
 * the picker in the same order.
 */
#include "chat/open_router_chat_models.h"

namespace vantle {

const QStringList& OpenRouterChatModels::all() {
    static const QStringList ids{"openrouter/auto",
                                 "openai/gpt-4o-mini",
                                 "openai/gpt-4o",
                                 "anthropic/claude-3.5-sonnet",
                                 "google/gemini-2.0-flash-001",
                                 "meta-llama/llama-3.3-70b-instruct",
                                 "qwen/qwen3-coder:free",
                                 "nvidia/llama-3.3-nemotron-super-49b-v1:free",
                                 "mistralai/mistral-small-3.1-24b-instruct:free"};
    return ids;
}

// Repeats the first id of all() as a literal of its own.
QString OpenRouterChatModels::defaultModel() { return QStringLiteral("openrouter/auto"); }

QList<OpenRouterModelChoice> OpenRouterChatModels::builtInChoices() {
    QList<OpenRouterModelChoice> choices;
    // The id serves as the name too, so both get the same shown form and label() gives it once.
    for (const QString& id : all()) choices.append(OpenRouterModelChoice::fromServer(id, id));
    return choices;
}

}  // namespace vantle
