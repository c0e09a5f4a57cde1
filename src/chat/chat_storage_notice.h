#pragma once

#include "chat/ai_provider.h"
#include "chat/chat_storage_error.h"

#include <QString>

namespace vantle {

// What the chat tells the user when its keys or a history could not be read
// or stored. The texts never hold a key or a message.
class ChatStorageNotice {
public:
    static QString forKeys(ChatStorageError error);
    static QString forHistory(ChatStorageError error, AIProvider provider);
    static QString forKeyWithControlCharacters();
    // An unreadable history moved to `path`.
    static QString forSetAside(AIProvider provider, const QString& path);
    // The oldest messages no longer saved, to keep the history within what is read.
    static QString forLeftOut(AIProvider provider, qsizetype count);
};

}  // namespace vantle
