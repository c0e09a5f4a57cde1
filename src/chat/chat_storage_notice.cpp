/*
 * Turns a storage error or a history event into a sentence for the user. Both switches leave out a
 * default, so a compiler that warns about unhandled enumerators can point at a new one. Cases that
 * break, and values outside the enum, get the sentence after the switch, so the text is never
 * empty.
 */
#include "chat/chat_storage_notice.h"

namespace vantle {

QString ChatStorageNotice::forKeys(ChatStorageError error) {
    switch (error) {
    case ChatStorageError::noKeyring:
        return QStringLiteral("Keys cannot be stored: no keyring (Secret Service) is running. Nothing was saved.");
    case ChatStorageError::keyringLocked:
        return QStringLiteral("The keyring is locked. Unlock it to use or change the stored keys.");
    case ChatStorageError::unreadable:
        return QStringLiteral("The stored keys could not be read. They are kept as they are and no key is saved.");
    // A failed file write has no wording of its own for keys and shares the keyring sentence.
    case ChatStorageError::keyringFailed:
    case ChatStorageError::writeFailed: break;
    }
    return QStringLiteral("The keyring did not answer. The stored keys are kept as they are; nothing was saved.");
}

QString ChatStorageNotice::forHistory(ChatStorageError error, AIProvider provider) {
    // Each branch continues this prefix and so starts with a space; some speak of the chat, others
    // of its history.
    const QString chat = "The " + displayName(provider) + " chat";
    switch (error) {
    case ChatStorageError::noKeyring: return chat + " cannot be read or saved: no keyring (Secret Service) is running.";
    case ChatStorageError::keyringLocked: return chat + " cannot be read or saved while the keyring is locked.";
    case ChatStorageError::unreadable:
        return chat + " history could not be read. It is kept as it is, and new messages are not saved.";
    case ChatStorageError::writeFailed: return chat + " history could not be written to disk.";
    case ChatStorageError::keyringFailed: break;
    }
    return chat + " cannot be read or saved: the keyring did not answer.";
}

QString ChatStorageNotice::forKeyWithControlCharacters() {
    return QStringLiteral("The key contains a control character (a line break or a tab inside it). Paste it again.");
}

QString ChatStorageNotice::forSetAside(AIProvider provider, const QString& path) {
    return "The " + displayName(provider) + " chat history could not be read. It was set aside as " + path +
           ", and a new history begins.";
}

QString ChatStorageNotice::forLeftOut(AIProvider provider, qsizetype count) {
    // The verb is chosen with the noun: 1 gives "its oldest message was removed", 3 gives "its
    // oldest 3 messages were removed".
    const QString messages = count == 1 ? QStringLiteral("message was") : QString::number(count) + " messages were";
    return "The " + displayName(provider) + " chat history grew too large to be saved whole: its oldest " + messages +
           " removed.";
}

}  // namespace vantle
