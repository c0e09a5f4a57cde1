/*
 * Holds the start-up, the property setters, the provider and model choices and the key and status
 * checks of the chat model. Construction sets up the timers, restores the stored choices, asks for
 * keys and history and seeds the statuses; start() then begins the network work. The setters
 * change one member and signal it, and setMessages also saves. Whether a provider counts as
 * configured is worked out from m_keys at each call, and the statuses and the key editor follow
 * from that. Switching providers has to finish and save the old transcript before the new one is
 * loaded.
 */
#include "chat/ai_chat_model.h"

#include "chat/ai_key_util.h"
#include "chat/groq_chat_models.h"
#include "chat/open_router_chat_models.h"
#include "foundation/text_search.h"
#include "foundation/visible_text.h"
#include "platform/pasteboard.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vantle {

namespace {

// These providers need a key that passes AIKeyUtil::hasUsableKey, where a local server needs only
// an entry that is present.
bool isKeyProvider(AIProvider provider) { return kindOf(provider) == AIProviderKind::keyProvider; }

}  // namespace

// Never deleted, so the destructor does not run for this instance and the aboutToQuit handler does
// its last save.
AIChatModel& AIChatModel::shared() {
    static AIChatModel* model = [] {
        auto* created = new AIChatModel;
        created->start();
        return created;
    }();
    return *model;
}

AIChatModel::AIChatModel(QObject* parent) : AIChatModel(Network{}, parent) {}

// The client is built from m_network, not from the moved-from parameter, so m_network must stay
// declared before m_client.
AIChatModel::AIChatModel(Network network, QObject* parent)
    : QObject(parent), m_network(std::move(network)), m_client(new ChatHttpClient(m_network.http, this)) {
    m_statusTimer.setInterval(m_network.statusPollMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { refreshAllStatuses(); });
    m_streamSaveTimer.setSingleShot(true);
    m_streamSaveTimer.setInterval(kStreamSaveMs);
    connect(&m_streamSaveTimer, &QTimer::timeout, this, &AIChatModel::persistMessages);
    m_streamShowTimer.setSingleShot(true);
    m_streamShowTimer.setInterval(kStreamShowMs);
    connect(&m_streamShowTimer, &QTimer::timeout, this, [this] {
        // Nothing waiting lets the timer stop. Otherwise one signal goes out for all that came
        // since the last, and another 200 ms interval opens.
        if (!std::exchange(m_streamShowPending, false)) return;
        Q_EMIT messagesChanged();
        m_streamShowTimer.start();
    });
    m_replyDeadline.setSingleShot(true);
    m_replyDeadline.setInterval(m_network.replyDeadlineMs);
    connect(&m_replyDeadline, &QTimer::timeout, this, &AIChatModel::replyOverdue);
    // A reply that has just arrived is saved, and one still streaming keeps what arrived.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            settleArrived();
            // A running timer means streamed text has not been saved yet; no later tick would come
            // to save it.
            if (m_streamSaveTimer.isActive()) persistMessages();
        });
    }
    // With nothing stored the default model is used but not written back.
    m_groqModel = SettingsKeys::aiGroqModel.stored().value_or(GroqChatModels::defaultModel());
    m_openRouterModel = SettingsKeys::aiOpenRouterModel.stored().value_or(OpenRouterChatModels::defaultModel());
    m_openRouterModels = OpenRouterChatModels::builtInChoices();
    // From here the order matters: the keys are asked for first, the provider is settled before
    // its history is loaded, and the editor and the statuses then judge by both.
    loadKeys();
    // A raw value that names no known provider leaves the member's default selected.
    if (const auto stored = aiProviderFromRawValue(SettingsKeys::aiProvider.value())) {
        m_selectedProvider = *stored;
    }
    loadHistory();
    m_showKeyEditor = !isConfigured(m_selectedProvider);
    seedStatuses();
}

AIChatModel::~AIChatModel() {
    // The call is a QPointer and may already be null while the reply is still pending.
    if (m_pending && m_pending->call) m_pending->call->cancel();
}

void AIChatModel::start() {
    startStatusPolling();
    loadOpenRouterModels();
}

// Signals even when the text is unchanged, as the plain setters below do; setHistoryNotice is the
// one that compares first.
void AIChatModel::setApiKeyDraft(const QString& text) {
    m_apiKeyDraft = text;
    Q_EMIT apiKeyDraftChanged();
}

void AIChatModel::setOpenRouterModelSearch(const QString& text) {
    m_openRouterModelSearch = text;
    Q_EMIT openRouterModelSearchChanged();
}

void AIChatModel::setShowOpenRouterModelPicker(bool shown) {
    m_showOpenRouterModelPicker = shown;
    Q_EMIT showOpenRouterModelPickerChanged();
}

void AIChatModel::setMessages(const QList<ChatMessage>& messages) {
    m_messages = messages;
    // The signal below already shows the whole transcript, so a streamed update still waiting need
    // not signal again.
    m_streamShowPending = false;
    Q_EMIT messagesChanged();
    persistMessages();
}

void AIChatModel::setInputText(const QString& text) {
    m_inputText = text;
    Q_EMIT inputTextChanged();
}

void AIChatModel::setIsLoading(bool loading) {
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void AIChatModel::setShowKeyEditor(bool shown) {
    m_showKeyEditor = shown;
    Q_EMIT showKeyEditorChanged();
}

void AIChatModel::setStatus(AIProvider provider, const AIProviderStatus& status) {
    m_providerStatuses.insert(provider, status);
    Q_EMIT providerStatusesChanged();
}

void AIChatModel::setCopiedMessageID(const std::optional<QUuid>& id) {
    m_copiedMessageID = id;
    Q_EMIT copiedMessageIDChanged();
}

void AIChatModel::setKeyNotice(const QString& text) {
    m_keyNotice = text;
    Q_EMIT keyNoticeChanged();
}

void AIChatModel::setHistoryNotice(const QString& text) {
    // Cleared even when the text stays the same, so code that reports a failure must raise the
    // flag after this call.
    m_historyFailing = false;
    if (text == m_historyNotice) return;
    m_historyNotice = text;
    Q_EMIT historyNoticeChanged();
}

bool AIChatModel::isConfigured(AIProvider provider) const {
    switch (kindOf(provider)) {
    case AIProviderKind::hostedPlate: return true;
    case AIProviderKind::keyProvider: return usableKey(provider).has_value();
    case AIProviderKind::localServer: break;
    }
    // Reached by local servers only. Presence is enough here, so a server enabled without a key of
    // its own counts as configured.
    const auto entry = m_keys.constFind(provider);
    return entry != m_keys.constEnd() && AIKeyUtil::isPresent(*entry);
}

// The normalized key, or nullopt when there is no entry. Providers that need a key also refuse one
// that is not usable, while the others accept any text that is not empty.
std::optional<QString> AIChatModel::usableKey(AIProvider provider) const {
    const auto entry = m_keys.constFind(provider);
    if (entry == m_keys.constEnd()) return std::nullopt;
    const QString key = AIKeyUtil::normalize(*entry);
    if (!isKeyProvider(provider)) return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    if (!AIKeyUtil::hasUsableKey(key)) return std::nullopt;
    return key;
}

// What can be told without a request. A missing key outranks the last verdict: a provider that
// read as connected turns to needsApiKey once its key is gone. Hosted plates pass both checks and
// show their last verdict.
AIProviderStatus AIChatModel::localStatus(AIProvider provider) const {
    if (isKeyProvider(provider) && !usableKey(provider)) return {AIConnectionState::needsApiKey, {}, {}, false};
    if (!isKeyProvider(provider) && !isConfigured(provider)) return {AIConnectionState::notConfigured, {}, {}, false};
    return m_providerStatuses.value(provider, AIProviderStatus::initial());
}

void AIChatModel::seedStatuses() {
    // Inserted directly, not through setStatus, so that the full round ends in a single signal.
    for (const AIProvider provider : allAIProviders()) m_providerStatuses.insert(provider, localStatus(provider));
    Q_EMIT providerStatusesChanged();
}

AIProviderStatus AIChatModel::status(AIProvider provider) const {
    if (awaitsStoredKey(provider)) return {AIConnectionState::readingKey, {}, {}, false};
    return m_providerStatuses.value(provider, AIProviderStatus::initial());
}

// Ends for one provider as soon as m_keys has a key that counts for it, even while the read goes
// on.
bool AIChatModel::awaitsStoredKey(AIProvider provider) const {
    return m_keysReading && kindOf(provider) != AIProviderKind::hostedPlate && !isConfigured(provider);
}

void AIChatModel::selectProvider(AIProvider provider) {
    if (provider == m_selectedProvider) return;
    // The reply under way ends here: the composer is the new provider's.
    cancelReply();
    // The save below covers what the timer was waiting to write. It names the old provider and
    // must come before loadHistory replaces the transcript.
    m_streamSaveTimer.stop();
    saveHistory(m_messages, m_selectedProvider);
    m_selectedProvider = provider;
    // Listeners still find the previous transcript in messages() at this point; the new provider's
    // history is asked for below.
    Q_EMIT selectedProviderChanged();
    SettingsKeys::aiProvider.set(rawValue(provider));
    loadHistory();
    setShowKeyEditor(!isConfigured(provider));
    setApiKeyDraft(QString());
    if (provider == AIProvider::openRouter) loadOpenRouterModels();
    // The provider is captured by value, so the test is for this choice even if another is made
    // before it runs.
    deliverLater([this, provider] { checkStatus(provider); });
}

QString AIChatModel::currentModel() const {
    switch (m_selectedProvider) {
    case AIProvider::openRouter: return m_openRouterModel;
    case AIProvider::groq: return m_groqModel;
    default: return defaultModel(m_selectedProvider);
    }
}

// Blank text is ignored and the earlier model stays; "  abc  " is kept and stored as "abc".
void AIChatModel::setGroqModel(const QString& id) {
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty()) return;
    m_groqModel = trimmed;
    Q_EMIT groqModelChanged();
    SettingsKeys::aiGroqModel.set(trimmed);
}

void AIChatModel::setOpenRouterModel(const QString& id) {
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty()) return;
    m_openRouterModel = trimmed;
    Q_EMIT openRouterModelChanged();
    SettingsKeys::aiOpenRouterModel.set(trimmed);
}

QList<OpenRouterModelChoice> AIChatModel::filteredOpenRouterModels() const {
    const TextSearch query(m_openRouterModelSearch);
    if (query.isEmpty()) return m_openRouterModels;
    QList<OpenRouterModelChoice> found;
    for (const OpenRouterModelChoice& model : m_openRouterModels) {
        // A match in either the id or the name is enough, and the list's order is kept.
        if (query.matches(model.id) || query.matches(model.name)) found.append(model);
    }
    return found;
}

QString AIChatModel::openRouterModelLabel(const QString& id) const {
    for (const OpenRouterModelChoice& model : m_openRouterModels) {
        if (model.id == id) return model.label();
    }
    // A stored id the list no longer has came from a server all the same.
    return VisibleText::name(id);
}

void AIChatModel::copyMessage(const ChatMessage& message) {
    if (message.text.isEmpty()) return;
    platform::Pasteboard::setString(message.text);
    setCopiedMessageID(message.id);
    QTimer::singleShot(kCopiedMarkMs, this, [this, id = message.id] {
        // Clears only its own mark. With A copied at 0 ms and B at 1000 ms, A's timer finds B
        // marked at 1400 and leaves it; B's clears it at 2400.
        if (m_copiedMessageID == id) setCopiedMessageID(std::nullopt);
    });
}

}  // namespace vantle
