#include "chat/ai_chat_store.h"

#include "chat/aes256_secure_store.h"
#include "foundation/compact_json_output.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/untrusted_file.h"
#include "platform/user_defaults.h"
#include "platform/user_defaults_file.h"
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
    const platform::UntrustedFile::Contents file = platform::UntrustedFile::read(
        historyPath(provider), kMaxFileBytes, platform::UntrustedFile::Links::refuse);
    if (file.error == platform::UntrustedFile::Error::absent) return migrateFromDefaults(provider);
    if (!file.ok()) return Result::failure(ChatStorageError::unreadable);
    // Files are written sealed only: plain text here was not written by us.
    if (!AES256SecureStore::isSealed(file.bytes)) return Result::failure(ChatStorageError::unreadable);
    return opened(file.bytes);
}

ChatStorageResult<History> AIChatStore::migrateFromDefaults(AIProvider provider) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    const std::optional<QByteArray> stored = defaults.dataValue(historyKey(provider));
    if (!stored) return Result::success({});
    const Result messages = AES256SecureStore::isSealed(*stored) ? opened(*stored) : decoded(*stored);
    if (!messages.ok()) return messages;
    if (const auto error = writeFile(*messages.value, provider).error) return Result::failure(*error);
    defaults.remove(historyKey(provider));
    return messages;
}

AIChatStore::Loaded AIChatStore::load(AIProvider provider) {
    const Result messages = readStored(provider);
    // Damaged, or sealed under a key that is gone: it will not be read
    // later either, so it goes aside and the chat goes on. A locked or
    // missing keyring may let it be read later: it stays where it is.
    if (messages.error == ChatStorageError::unreadable) {
        const QString aside = platform::UserDefaultsFile::setAside(historyPath(provider)).path;
        if (!aside.isEmpty()) {
            noteReadable(provider, true);
            return {History(), std::nullopt, aside};
        }
    }
    noteReadable(provider, messages.ok());
    return {messages.value, messages.error, {}};
}

AIChatStore::Saved AIChatStore::writeFile(const History& messages, AIProvider provider) {
    // The newest messages whose JSON fits, leaving room for the seal.
    const qint64 budget = kMaxWrittenBytes - AES256SecureStore::kSealOverhead;
    const qsizetype countFrom = std::max<qsizetype>(0, messages.size() - kMaxMessages);
    qint64 size = 1;  // the brackets, less the comma the oldest goes without
    qsizetype first = messages.size();
    while (first > countFrom) {
        CompactJsonOutput counted;
        messages[first - 1].put(counted);
        size += counted.size() + 1;
        if (size > budget) break;
        --first;
    }
    const Saved kept{std::nullopt, first - countFrom};
    // Written once into a buffer that the seal fills in place: the history
    // is held once beside its messages, however long.
    const ChatStorageResult<QByteArray> sealed = AES256SecureStore::seal(
        ChatMessage::encodeList(messages, first, AES256SecureStore::kSealOverhead));
    if (!sealed.ok()) return {sealed.error, 0};

    if (!platform::OwnFile::makeFolder(historyFolder(), 0700)) return {ChatStorageError::writeFailed, 0};
    const QString path = historyPath(provider);
    // Something put in its place since it was read (a folder, a link) stays.
    if (storedFileAt(path) == StoredFile::other) return {ChatStorageError::unreadable, 0};
    if (!platform::OwnFile::write(path, *sealed.value, 0600)) return {ChatStorageError::writeFailed, 0};
    return kept;
}

std::optional<ChatStorageError> AIChatStore::mayWriteOver(AIProvider provider) {
    const std::optional<bool> isReadable = knownReadable(provider);
    if (!isReadable) return load(provider).error;
    if (!*isReadable) return ChatStorageError::unreadable;
    return std::nullopt;
}

AIChatStore::Saved AIChatStore::save(const History& messages, AIProvider provider) {
    if (const auto error = mayWriteOver(provider)) return {error, 0};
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
