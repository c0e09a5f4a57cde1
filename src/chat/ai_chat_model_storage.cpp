// The stored keys and histories. What needs the keyring is asked on its queue
// and applied here when it answers, in the order it was asked.
#include "chat/ai_chat_model.h"

#include "chat/aes256_secure_store.h"
#include "chat/ai_key_util.h"
#include "chat/chat_storage_notice.h"
#include "platform/keychain.h"

namespace vantle {

namespace {

bool takesUserKey(AIProvider provider) { return kindOf(provider) == AIProviderKind::keyProvider; }

struct HistoryWithAdded {
    QList<ChatMessage> messages;
    std::optional<ChatStorageError> error;
};

// The history as read, then what the transcript gained while it was read;
// emptied meanwhile, what it gained alone, and the stored one goes.
HistoryWithAdded withAdded(const AIChatStore::Loaded& history, AIProvider provider, const QList<ChatMessage>& added,
                           bool emptied) {
    if (!history.ok()) return {added, history.error};
    if (emptied) return {added, AIChatStore::clear(provider)};
    QList<ChatMessage> messages = *history.value;
    for (ChatMessage& message : messages) {
        // No reply is under way here: one that never came (a quit, a kill) never will.
        if (message.role != QLatin1String("user") && message.text.isEmpty() && !message.isError) {
            message.interrupted = true;
        }
    }
    return {messages + added, std::nullopt};
}

}  // namespace

template <typename Work, typename Done>
void AIChatModel::askKeyring(Work work, Done done) {
    ++m_keyringCalls;
    Q_EMIT keyringWorkChanged();
    platform::Keychain::later(this, std::move(work), [this, done = std::move(done)](const auto& answer) {
        done(answer);
        --m_keyringCalls;
        Q_EMIT keyringWorkChanged();
    });
}

void AIChatModel::loadKeys() {
    for (const AIProvider provider : allAIProviders()) m_providerStatuses.insert(provider, AIProviderStatus::initial());
    if (const std::optional<AIKeychain::Keys> known = AIKeychain::cached()) {
        applyKeys(ChatStorageResult<AIKeychain::Keys>::success(*known));
        return;
    }
    m_keysReading = true;
    askKeyring([] { return AIKeychain::loadAll(); },
               [this](const ChatStorageResult<AIKeychain::Keys>& stored) {
                   m_keysReading = false;
                   applyKeys(stored);
                   // What the start decided without the keys, decided again with them
                   // (unless the user is typing a key).
                   if (m_apiKeyDraft.isEmpty()) setShowKeyEditor(!isConfigured(m_selectedProvider));
                   seedStatuses();
                   if (m_statusTimer.isActive()) refreshAllStatuses();
                   if (usableKey(AIProvider::openRouter)) loadOpenRouterModels();
               });
}

void AIChatModel::applyKeys(const ChatStorageResult<AIKeychain::Keys>& stored) {
    if (!stored.ok()) {
        setKeyNotice(ChatStorageNotice::forKeys(*stored.error));
        log("Chat: the stored keys cannot be read (" + m_keyNotice + ")");
    }
    const AIKeychain::Keys bundle = stored.value.value_or(AIKeychain::Keys());
    for (const AIProvider provider : allAIProviders()) {
        const auto entry = bundle.constFind(rawValue(provider));
        if (entry == bundle.constEnd()) continue;
        const QString key = AIKeyUtil::normalize(*entry);
        if (!takesUserKey(provider) || AIKeyUtil::hasUsableKey(key)) {
            m_keys.insert(provider, key);
            continue;
        }
        // Purged, unless a usable key was saved meanwhile.
        askKeyring(
            [provider]() -> std::optional<ChatStorageError> {
                const std::optional<QString> current = AIKeychain::get(provider);
                if (current && AIKeyUtil::hasUsableKey(AIKeyUtil::normalize(*current))) return std::nullopt;
                return AIKeychain::remove(provider);
            },
            [this](const std::optional<ChatStorageError>& error) {
                if (error) setKeyNotice(ChatStorageNotice::forKeys(*error));
            });
    }
}

void AIChatModel::saveKey() {
    const QString draft = m_apiKeyDraft.trimmed();
    if (takesUserKey(m_selectedProvider) && draft.isEmpty()) return;
    const QString key = draft.isEmpty() ? QString::fromLatin1(AIKeyUtil::kLocalMark) : AIKeyUtil::normalize(draft);
    if (AIKeyUtil::hasControlCharacters(key)) {
        setKeyNotice(ChatStorageNotice::forKeyWithControlCharacters());
        return;
    }
    const AIProvider provider = m_selectedProvider;
    askKeyring([key, provider] { return AIKeychain::set(key, provider); },
               [this, key, provider](const std::optional<ChatStorageError>& error) {
                   if (error) {
                       setKeyNotice(ChatStorageNotice::forKeys(*error));
                       return;
                   }
                   setKeyNotice(QString());
                   m_keys.insert(provider, key);
                   if (provider == m_selectedProvider) {
                       setShowKeyEditor(false);
                       setApiKeyDraft(QString());
                   }
                   if (provider == AIProvider::openRouter) loadOpenRouterModels();
                   deliverLater([this, provider] { checkStatus(provider); });
               });
}

void AIChatModel::removeKey() {
    const AIProvider provider = m_selectedProvider;
    askKeyring([provider] { return AIKeychain::remove(provider); },
               [this, provider](const std::optional<ChatStorageError>& error) {
                   if (error) {
                       setKeyNotice(ChatStorageNotice::forKeys(*error));
                       return;
                   }
                   setKeyNotice(QString());
                   const bool selected = provider == m_selectedProvider;
                   // The reply under way is the selected provider's.
                   if (selected) cancelReply();
                   m_keys.remove(provider);
                   if (selected) {
                       setShowKeyEditor(true);
                       setApiKeyDraft(QString());
                   }
                   emptyHistory(provider, false);
                   if (selected) setInputText(QString());
                   const AIConnectionState state = takesUserKey(provider) ? AIConnectionState::needsApiKey
                                                                          : AIConnectionState::notConfigured;
                   // A test of the old key must not bring its verdict back over this one.
                   const QList<std::function<void()>> waiters = endTest(provider);
                   setStatus(provider, {state, QDateTime::currentDateTime(), {}, false});
                   for (const auto& waiter : waiters) waiter();
               });
}

void AIChatModel::clearChat() {
    cancelReply();
    emptyHistory(m_selectedProvider, true);
    setInputText(QString());
}

void AIChatModel::emptyHistory(AIProvider provider, bool removeStored) {
    if (const auto read = m_historyReads.find(provider); read != m_historyReads.end()) {
        read->emptied = true;
        read->added.clear();
        if (provider == m_selectedProvider) setMessages({});
        return;
    }
    if (provider != m_selectedProvider) {
        saveHistory({}, provider);
        return;
    }
    setMessages({});
    if (removeStored) noteHistoryError(AIChatStore::clear(provider));
}

void AIChatModel::loadHistory() {
    const AIProvider provider = m_selectedProvider;
    m_suppressPersist = true;
    if (const auto read = m_historyReads.constFind(provider); read != m_historyReads.constEnd()) {
        // Back to a provider whose history is still coming: what it gained meanwhile.
        const QList<ChatMessage> added = read->added;
        setMessages(added);
        m_suppressPersist = false;
        noteHistoryError(std::nullopt);
        return;
    }
    if (AES256SecureStore::heldKey().ok()) {
        m_suppressPersist = false;
        showHistory(AIChatStore::load(provider), {}, false);
        return;
    }
    setMessages({});
    m_suppressPersist = false;
    noteHistoryError(std::nullopt);
    // Its key comes from the keyring first, and with it the history. A
    // history that needs no key (there is none yet) still has the key read
    // for the saves to come.
    m_historyReads.insert(provider, HistoryRead{});
    askKeyring(
        [provider] {
            const AIChatStore::Loaded history = AIChatStore::load(provider);
            if (history.ok() && !AES256SecureStore::heldKey().ok()) AES256SecureStore::masterKey();
            return history;
        },
        [this, provider](const AIChatStore::Loaded& history) { historyArrived(provider, history); });
}

void AIChatModel::historyArrived(AIProvider provider, const AIChatStore::Loaded& history) {
    const HistoryRead read = m_historyReads.take(provider);
    if (provider == m_selectedProvider) {
        const QList<ChatMessage> added = m_messages;
        showHistory(history, added, read.emptied);
        return;
    }
    const HistoryWithAdded left = withAdded(history, provider, read.added, read.emptied);
    if (!read.added.isEmpty()) saveHistory(left.messages, provider);
}

void AIChatModel::showHistory(const AIChatStore::Loaded& history, const QList<ChatMessage>& added, bool emptied) {
    const HistoryWithAdded shown = withAdded(history, m_selectedProvider, added, emptied);
    // The history as it was read is not written back.
    m_suppressPersist = added.isEmpty();
    setMessages(shown.messages);
    m_suppressPersist = false;
    if (!history.setAsidePath.isEmpty()) {
        setHistoryNotice(ChatStorageNotice::forSetAside(m_selectedProvider, history.setAsidePath));
    } else {
        noteHistoryError(shown.error);
    }
}

void AIChatModel::noteHistoryError(const std::optional<ChatStorageError>& error) {
    if (error) {
        setHistoryNotice(ChatStorageNotice::forHistory(*error, m_selectedProvider));
        m_historyFailing = true;
    } else if (m_historyFailing) {
        // What it said no longer holds; a notice of what was done stays.
        setHistoryNotice(QString());
    }
}

QList<ChatMessage> AIChatModel::storedForm(const QList<ChatMessage>& messages, AIProvider provider) const {
    if (!m_pending || m_pending->provider != provider) return messages;
    // Read back after a kill, the reply under way is known to be cut off.
    QList<ChatMessage> stored = messages;
    for (ChatMessage& message : stored) {
        if (message.id == m_pending->placeholder) message.interrupted = true;
    }
    return stored;
}

void AIChatModel::persistMessages() {
    m_streamSaveTimer.stop();
    if (m_suppressPersist) return;
    saveHistory(m_messages, m_selectedProvider);
}

void AIChatModel::saveHistory(const QList<ChatMessage>& messages, AIProvider provider) {
    if (const auto read = m_historyReads.find(provider); read != m_historyReads.end()) {
        // Written once the stored history is read, after it.
        read->added = messages;
        return;
    }
    // Sealing waits for no keyring: without the key held, the history is
    // not saved, for the reason its last read failed.
    const ChatStorageResult<QByteArray> key = AES256SecureStore::heldKey();
    const AIChatStore::Saved saved = key.ok() ? AIChatStore::save(storedForm(messages, provider), provider)
                                              : AIChatStore::Saved{key.error, 0};
    if (provider != m_selectedProvider) return;
    noteHistoryError(saved.error);
    // What the history no longer keeps, by count or by size, goes from the
    // transcript too: it would be gone after a restart, and meanwhile it
    // holds memory and would go out with every request. The count holds
    // even when nothing could be written (no keyring, a full disk), or a
    // session without a history would grow without end.
    const qsizetype keptByCount = std::min<qsizetype>(messages.size(), AIChatStore::kMaxMessages);
    const qsizetype dropped = std::min(m_messages.size(), messages.size() - keptByCount + saved.leftOut);
    if (dropped == 0) return;
    m_messages.remove(0, dropped);
    Q_EMIT messagesChanged();
    // Only a cut for size is news: the count is the history's known length.
    if (saved.leftOut > 0) setHistoryNotice(ChatStorageNotice::forLeftOut(provider, saved.leftOut));
}

}  // namespace vantle
