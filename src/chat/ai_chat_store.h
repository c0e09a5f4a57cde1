#pragma once

#include "chat/ai_provider.h"
#include "chat/chat_storage_result.h"
#include "foundation/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// One sealed history file per provider, its last 200 messages, in the chat
// folder of the data folder. A history that could not be read is never
// written over: saving and clearing refuse until it has been read.
// Histories that older versions kept in the user defaults (plain or sealed)
// move into their file at the first load and leave the defaults.
class AIChatStore {
public:
    static constexpr int kMaxMessages = 200;

    // "kelvas.ai.history." + the raw value: the file's name and the legacy key.
    static QString historyKey(AIProvider provider);
    static QString historyFolder();
    static QString historyPath(AIProvider provider);

    static ChatStorageResult<QList<ChatMessage>> load(AIProvider provider);
    static std::optional<ChatStorageError> save(const QList<ChatMessage>& messages, AIProvider provider);
    // Removes the stored history.
    static std::optional<ChatStorageError> clear(AIProvider provider);

private:
    static ChatStorageResult<QList<ChatMessage>> readStored(AIProvider provider);
    static ChatStorageResult<QList<ChatMessage>> migrateFromDefaults(AIProvider provider);
    // Refused until the stored history was read in this process.
    static std::optional<ChatStorageError> mayWriteOver(AIProvider provider);
    static std::optional<ChatStorageError> writeFile(const QList<ChatMessage>& messages, AIProvider provider);
};

}  // namespace vantle
