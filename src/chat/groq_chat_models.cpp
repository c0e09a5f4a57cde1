/*
 * Holds a fixed list of model ids, built on the first call and handed out by reference.
 */
#include "chat/groq_chat_models.h"

namespace vantle {

const QStringList& GroqChatModels::all() {
    static const QStringList ids{"llama-3.3-70b-versatile",
                                 "llama-3.1-8b-instant",
                                 "openai/gpt-oss-20b",
                                 "openai/gpt-oss-120b",
                                 "compound",
                                 "compound-mini"};
    return ids;
}

// Repeats the first id of all() as a literal of its own.
QString GroqChatModels::defaultModel() { return QStringLiteral("llama-3.3-70b-versatile"); }

}  // namespace vantle
