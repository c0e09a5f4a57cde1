#pragma once

#include "chat/ai_provider.h"
#include "chat/chat_storage_result.h"
#include "foundation/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// One sealed history file per provider, its last 200 messages, in the chat
// folder of the data folder. A history is never written larger than it can be
// read again: the oldest messages are left out. A history that could not be
// read is never written over: a damaged one is set aside under a new name
// beside it and a new one begins; one that may be read later (the keyring is
// locked or gone) stays, and saving and clearing refuse until it has been
// read. Histories that older versions kept in the user defaults (plain or
// sealed) move into their file at the first load and leave the defaults.
class AIChatStore {
public:
    static constexpr int kMaxMessages = 200;
    // The largest history file read.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    // The largest written: a save holds the history twice (the messages and
    // their sealed JSON) and a load three times (the file, its JSON and the
    // messages), so well below what is read.
    static constexpr qint64 kMaxWrittenBytes = 32LL * 1024 * 1024;

    struct Loaded {
        std::optional<QList<ChatMessage>> value;
        std::optional<ChatStorageError> error;
        // Where an unreadable history went; the value is then a new, empty one.
        QString setAsidePath;
        bool ok() const { return value.has_value(); }
    };
    struct Saved {
        std::optional<ChatStorageError> error;
        // How many of the oldest messages given were not written, to keep the
        // file within what is read (the 200 kept by count not included).
        qsizetype leftOut = 0;
    };

    // "kelvas.ai.history." + the raw value: the file's name and the legacy key.
    static QString historyKey(AIProvider provider);
    static QString historyFolder();
    static QString historyPath(AIProvider provider);

    static Loaded load(AIProvider provider);
    static Saved save(const QList<ChatMessage>& messages, AIProvider provider);
    // Removes the stored history.
    static std::optional<ChatStorageError> clear(AIProvider provider);

private:
    static ChatStorageResult<QList<ChatMessage>> readStored(AIProvider provider);
    static ChatStorageResult<QList<ChatMessage>> migrateFromDefaults(AIProvider provider);
    // Refused until the stored history was read in this process.
    static std::optional<ChatStorageError> mayWriteOver(AIProvider provider);
    static Saved writeFile(const QList<ChatMessage>& messages, AIProvider provider);
};

}  // namespace vantle
