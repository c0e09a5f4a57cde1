#include "chat/ai_chat_store.h"

#include "chat/aes256_secure_store.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>

#include <cerrno>

namespace vantle {

namespace {

using History = QList<ChatMessage>;
using Result = ChatStorageResult<History>;

// Sealed 200 messages are far below this; anything larger is no history of ours.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

enum class StoredFile { absent, regular, other };

StoredFile storedFileAt(const QString& path) {
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return errno == ENOENT ? StoredFile::absent : StoredFile::other;
    }
    return S_ISREG(status.st_mode) ? StoredFile::regular : StoredFile::other;
}

// Whether each provider's stored history was read (or found absent) in this
// process; only then may it be written over.
QMutex& readableMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<AIProvider, bool>& readable() {
    static QHash<AIProvider, bool> providers;
    return providers;
}

void noteReadable(AIProvider provider, bool isReadable) {
    QMutexLocker lock(&readableMutex());
    readable().insert(provider, isReadable);
}

std::optional<bool> knownReadable(AIProvider provider) {
    QMutexLocker lock(&readableMutex());
    const auto found = readable().constFind(provider);
    if (found == readable().constEnd()) return std::nullopt;
    return *found;
}

Result decoded(const QByteArray& json) {
    std::optional<History> messages = ChatMessage::decodeList(json);
    if (!messages) return Result::failure(ChatStorageError::unreadable);
    return Result::success(std::move(*messages));
}

Result opened(const QByteArray& blob) {
    const ChatStorageResult<QByteArray> plaintext = AES256SecureStore::open(blob);
    if (!plaintext.ok()) return Result::failure(*plaintext.error);
    return decoded(*plaintext.value);
}

}  // namespace

QString AIChatStore::historyKey(AIProvider provider) { return SettingsKeys::aiHistoryPrefix + rawValue(provider); }

QString AIChatStore::historyFolder() { return platform::Paths::dataHome() + "/Vantle/chat"; }

QString AIChatStore::historyPath(AIProvider provider) { return historyFolder() + "/" + historyKey(provider); }

ChatStorageResult<History> AIChatStore::readStored(AIProvider provider) {
    const QString path = historyPath(provider);
    switch (storedFileAt(path)) {
    case StoredFile::absent: return migrateFromDefaults(provider);
    case StoredFile::other: return Result::failure(ChatStorageError::unreadable);
    case StoredFile::regular: break;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        return Result::failure(ChatStorageError::unreadable);
    }
    const QByteArray blob = file.readAll();
    // Files are written sealed only: plain text here was not written by us.
    if (!AES256SecureStore::isSealed(blob)) return Result::failure(ChatStorageError::unreadable);
    return opened(blob);
}

ChatStorageResult<History> AIChatStore::migrateFromDefaults(AIProvider provider) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    const std::optional<QByteArray> stored = defaults.dataValue(historyKey(provider));
    if (!stored) return Result::success({});
    const Result messages = AES256SecureStore::isSealed(*stored) ? opened(*stored) : decoded(*stored);
    if (!messages.ok()) return messages;
    if (const auto error = writeFile(*messages.value, provider)) return Result::failure(*error);
    defaults.remove(historyKey(provider));
    return messages;
}

ChatStorageResult<History> AIChatStore::load(AIProvider provider) {
    Result messages = readStored(provider);
    noteReadable(provider, messages.ok());
    return messages;
}

std::optional<ChatStorageError> AIChatStore::writeFile(const History& messages, AIProvider provider) {
    const History kept = messages.size() > kMaxMessages ? messages.mid(messages.size() - kMaxMessages) : messages;
    const ChatStorageResult<QByteArray> sealed = AES256SecureStore::seal(ChatMessage::encodeList(kept));
    if (!sealed.ok()) return sealed.error;

    if (!platform::OwnFile::makeFolder(historyFolder(), 0700)) return ChatStorageError::writeFailed;
    const QString path = historyPath(provider);
    // Something put in its place since it was read (a folder, a link) stays.
    if (storedFileAt(path) == StoredFile::other) return ChatStorageError::unreadable;
    if (!platform::OwnFile::write(path, *sealed.value, 0600)) return ChatStorageError::writeFailed;
    return std::nullopt;
}

std::optional<ChatStorageError> AIChatStore::mayWriteOver(AIProvider provider) {
    const std::optional<bool> isReadable = knownReadable(provider);
    if (!isReadable) return load(provider).error;
    if (!*isReadable) return ChatStorageError::unreadable;
    return std::nullopt;
}

std::optional<ChatStorageError> AIChatStore::save(const History& messages, AIProvider provider) {
    if (const auto error = mayWriteOver(provider)) return error;
    return writeFile(messages, provider);
}

std::optional<ChatStorageError> AIChatStore::clear(AIProvider provider) {
    if (const auto error = mayWriteOver(provider)) return error;
    const QString path = historyPath(provider);
    if (storedFileAt(path) == StoredFile::other) return ChatStorageError::unreadable;
    if (storedFileAt(path) == StoredFile::regular && !QFile::remove(path)) return ChatStorageError::writeFailed;
    platform::UserDefaults::shared().remove(historyKey(provider));
    noteReadable(provider, true);
    return std::nullopt;
}

}  // namespace vantle
