#pragma once

#include "chat/ai_chat_store.h"
#include "chat/ai_keychain.h"
#include "chat/ai_provider.h"
#include "chat/ai_provider_status.h"
#include "chat/chat_endpoints.h"
#include "chat/chat_http_client.h"
#include "chat/chat_storage_error.h"
#include "chat/fq_ai_auth_store.h"
#include "chat/open_router_model_choice.h"
#include "chat/provider_error.h"
#include "foundation/chat_message.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

namespace vantle {

// The chat's state on the main thread: the selected provider and its
// transcript, the composer and key texts, the model choices, each provider's
// status and the stored keys; sending a message to the selected provider and
// testing every provider's connection. Every change of the transcript is
// saved for the selected provider (a streamed reply a few times a second and
// when it ends). Where keys or a history cannot be read or stored, the
// notices say so and nothing stored is written over. Nothing here waits for
// the keyring: what needs it is asked on the keyring's queue and applied
// when it answers (`keysReading`, `keyringBusy`).
class AIChatModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AIProvider selectedProvider READ selectedProvider NOTIFY selectedProviderChanged)
    Q_PROPERTY(QString apiKeyDraft READ apiKeyDraft WRITE setApiKeyDraft NOTIFY apiKeyDraftChanged)
    Q_PROPERTY(QString groqModel READ groqModel NOTIFY groqModelChanged)
    Q_PROPERTY(QString openRouterModel READ openRouterModel NOTIFY openRouterModelChanged)
    Q_PROPERTY(QList<OpenRouterModelChoice> openRouterModels READ openRouterModels NOTIFY openRouterModelsChanged)
    Q_PROPERTY(bool openRouterModelsLoading READ openRouterModelsLoading NOTIFY openRouterModelsLoadingChanged)
    Q_PROPERTY(QString openRouterModelSearch READ openRouterModelSearch WRITE setOpenRouterModelSearch NOTIFY
                   openRouterModelSearchChanged)
    Q_PROPERTY(bool showOpenRouterModelPicker READ showOpenRouterModelPicker WRITE setShowOpenRouterModelPicker NOTIFY
                   showOpenRouterModelPickerChanged)
    Q_PROPERTY(std::optional<QUuid> copiedMessageID READ copiedMessageID NOTIFY copiedMessageIDChanged)
    Q_PROPERTY(QList<ChatMessage> messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showKeyEditor READ showKeyEditor WRITE setShowKeyEditor NOTIFY showKeyEditorChanged)
    Q_PROPERTY(ProviderStatuses providerStatuses READ providerStatuses NOTIFY providerStatusesChanged)
    Q_PROPERTY(QString keyNotice READ keyNotice NOTIFY keyNoticeChanged)
    Q_PROPERTY(QString historyNotice READ historyNotice NOTIFY historyNoticeChanged)
    Q_PROPERTY(bool keysReading READ keysReading NOTIFY keyringWorkChanged)
    Q_PROPERTY(bool keyringBusy READ keyringBusy NOTIFY keyringWorkChanged)
public:
    using ProviderStatuses = QHash<AIProvider, AIProviderStatus>;

    // What an interrupted reply says (`ChatMessage::interrupted`): instead of
    // its empty text, or after what had arrived of it.
    static inline const QString kInterruptedReply = QStringLiteral("The reply was interrupted.");
    // How long a copied message stays marked.
    static constexpr int kCopiedMarkMs = 1400;
    static constexpr int kStatusPollMs = 30'000;
    // The longest a streamed reply goes unsaved while it grows.
    static constexpr int kStreamSaveMs = 400;
    // While a reply streams, `messagesChanged` comes at most once in this
    // time (the text itself is current at every read), and always at its end.
    static constexpr int kStreamShowMs = 200;
    // The longest a whole reply may take, however it keeps trickling in: a
    // long answer of a slow local model on a CPU fits (see docs/PLATFORM.md).
    static constexpr int kReplyDeadlineMs = 15 * 60'000;
    // What a reply stopped at its deadline says.
    static inline const QString kReplyOverdue = QStringLiteral("The reply did not finish in time and was stopped.");
    // A model list: OpenRouter's, the longest, holds a few hundred models of
    // a few KiB each, well under 2 MiB. A connection test's answer is a model
    // list or a one-token completion, so the same cap holds for it.
    static constexpr qint64 kMaxModelListBytes = 8LL * 1024 * 1024;

    // Where the providers are reached and how.
    struct Network {
        ChatEndpoints endpoints = ChatEndpoints::published();
        ChatHttpClient::Settings http;
        // The hosted assistant's account; none: the shared one.
        FQAIAuthStore* account = nullptr;
        int replyDeadlineMs = kReplyDeadlineMs;
        int statusPollMs = kStatusPollMs;
    };
    // A reply's text, or why there is none.
    struct ProviderReply {
        QString text;
        std::optional<ProviderError> error;
    };
    using ReplyDone = std::function<void(const ProviderReply&)>;
    // The hosted assistant's reply: always a text; when the offline knowledge
    // base had to answer, why the service could not.
    struct HostedReply {
        QString text;
        std::optional<ProviderError> offlineBecause;
    };
    using HostedDone = std::function<void(const HostedReply&)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using TestDone = std::function<void(const std::optional<ProviderError>&)>;
    using ModelsDone = std::function<void(const std::optional<QList<OpenRouterModelChoice>>&)>;

    // Started: the status polling and one OpenRouter list fetch run.
    static AIChatModel& shared();
    // Starts up from the stored provider, keys and history; no request yet.
    explicit AIChatModel(QObject* parent = nullptr);
    AIChatModel(Network network, QObject* parent = nullptr);
    ~AIChatModel() override;
    // The network half of the start-up: status polling and the OpenRouter list.
    void start();

    AIProvider selectedProvider() const { return m_selectedProvider; }
    QString apiKeyDraft() const { return m_apiKeyDraft; }
    QString groqModel() const { return m_groqModel; }
    QString openRouterModel() const { return m_openRouterModel; }
    QList<OpenRouterModelChoice> openRouterModels() const { return m_openRouterModels; }
    bool openRouterModelsLoading() const { return m_openRouterModelsLoading; }
    QString openRouterModelSearch() const { return m_openRouterModelSearch; }
    bool showOpenRouterModelPicker() const { return m_showOpenRouterModelPicker; }
    std::optional<QUuid> copiedMessageID() const { return m_copiedMessageID; }
    QList<ChatMessage> messages() const { return m_messages; }
    QString inputText() const { return m_inputText; }
    bool isLoading() const { return m_isLoading; }
    bool showKeyEditor() const { return m_showKeyEditor; }
    ProviderStatuses providerStatuses() const { return m_providerStatuses; }
    // Why keys cannot be read or stored now, or why the last key was refused; empty when all is well.
    QString keyNotice() const { return m_keyNotice; }
    // What the user must know of the selected provider's history: why it
    // cannot be read or saved, where an unreadable one was set aside, which
    // messages were left out to keep it within what can be read again;
    // empty when all is well.
    QString historyNotice() const { return m_historyNotice; }
    // The user has read the notice.
    void dismissHistoryNotice() { setHistoryNotice(QString()); }
    // The stored keys are being read: until they come every provider reads as
    // one without a key, and a key saved meanwhile is stored after the read.
    bool keysReading() const { return m_keysReading; }
    // An answer of the keyring is awaited: the keys or a history being read,
    // a key being stored or removed.
    bool keyringBusy() const { return m_keyringCalls > 0; }
    // The key of each provider that has one ("local" for a server enabled without a key).
    const QHash<AIProvider, QString>& keys() const { return m_keys; }

    void setApiKeyDraft(const QString& text);
    void setOpenRouterModelSearch(const QString& text);
    void setShowOpenRouterModelPicker(bool shown);
    // Saved for the selected provider.
    void setMessages(const QList<ChatMessage>& messages);
    void setInputText(const QString& text);
    void setIsLoading(bool loading);
    void setShowKeyEditor(bool shown);

    bool isConfigured(AIProvider provider) const;
    std::optional<QString> usableKey(AIProvider provider) const;
    bool isSelectedConfigured() const { return isConfigured(m_selectedProvider); }
    AIProviderStatus localStatus(AIProvider provider) const;
    void seedStatuses();
    // What the chat shows of the provider: `readingKey` while its stored key
    // may still come, else its last verdict.
    AIProviderStatus status(AIProvider provider) const;
    // The stored keys are being read and the provider has none yet: whether
    // it needs one, or has one, is not known.
    bool awaitsStoredKey(AIProvider provider) const;

    void selectProvider(AIProvider provider);
    void saveKey();
    void removeKey();
    QString currentModel() const;
    void setGroqModel(const QString& id);
    void setOpenRouterModel(const QString& id);
    QList<OpenRouterModelChoice> filteredOpenRouterModels() const;
    QString openRouterModelLabel(const QString& id) const;
    void copyMessage(const ChatMessage& message);
    // Ends the reply under way too.
    void clearChat();
    void loadOpenRouterModels();

    // Sending (the composer's text to the selected provider).
    void send();
    // Ends the reply under way: what arrived of it stays, marked
    // interrupted, and its provider reads connected; an empty reply goes.
    // Choosing another provider, clearing the chat and removing the key end
    // it so (the last two then empty the transcript).
    void cancelReply();
    void replaceMessage(const QUuid& id, const QString& text, bool isError, bool interrupted = false);
    void appendStreamText(const QUuid& id, const QString& chunk);

    // Connection tests.
    void startStatusPolling();
    // Tests every provider; those whose test is a completion (billed, or
    // loading a local model) only while the Chat tab is shown. A provider
    // whose test is still under way is left to it: `done` runs when it ends.
    void refreshAllStatuses(std::function<void()> done = {});
    // Tests the provider now (a new key, the user asked): a test of it still
    // under way ends, and whoever waited for it hears when this one ends.
    void checkStatus(AIProvider provider, std::function<void()> done = {});
    // The Chat tab tells whether it is shown; showing it restarts the polling.
    void setChatTabShown(bool shown) { setChatPageShown(this, shown); }
    // Each page of the Chat tab (the chat, the API page) tells whether it is
    // shown: the tab is while any of them is, whichever comes and goes first.
    void setChatPageShown(const QObject* page, bool shown);
    bool isChatTabShown() const;
    static bool testSendsCompletion(AIProvider provider);

    // The providers' requests; they read no state of the model.
    ChatHttpCall* streamChat(const QUrl& url, const QString& key, const QString& model,
                             const QList<ChatMessage>& messages, const QString& providerName, bool requiresKey,
                             std::function<void(const QString&)> onChunk, const Headers& extraHeaders, ReplyDone done);
    ChatHttpCall* sendGemini(const QString& key, const QList<ChatMessage>& messages, ReplyDone done);
    ChatHttpCall* sendAnthropic(const QString& key, const QList<ChatMessage>& messages, ReplyDone done);
    ChatHttpCall* sendOllama(const QList<ChatMessage>& messages, const QString& model, ReplyDone done);
    // The hosted assistant asked with the last 12 lines of `messages` and the
    // plate's tier; never fails (the offline knowledge base answers instead).
    ChatHttpCall* sendHostedChat(const QList<ChatMessage>& messages, const QString& plate,
                                 const std::optional<QString>& accessToken, HostedDone done);
    static QString plateOf(AIProvider provider);
    static QString tierOf(const QString& plate);
    void fetchOpenRouterModels(const std::optional<QString>& apiKey, ModelsDone done);
    // The request under way, if any (none for a plate, which is never contacted).
    ChatHttpCall* testConnection(AIProvider provider, const QString& key, TestDone done);
    ChatHttpCall* performTestRequest(const ChatHttpClient::Request& request, const QString& providerName,
                                     TestDone done);

    // What a request carries of a transcript: no error lines, no empty lines.
    static QList<ChatMessage> requestHistory(const QList<ChatMessage>& messages);
    // The error of a rejected request.
    static ProviderError httpError(const QByteArray& body, int status, const QString& provider);
    // The friendly key text where the server's message names a key problem,
    // else its message. Given the whole message: a key phrase may come past
    // where it is cut to be read.
    static QString friendlyAuthMessage(const QString& message, const QString& provider, int status);
    const ChatEndpoints& endpoints() const { return m_network.endpoints; }

Q_SIGNALS:
    void selectedProviderChanged();
    void apiKeyDraftChanged();
    void groqModelChanged();
    void openRouterModelChanged();
    void openRouterModelsChanged();
    void openRouterModelsLoadingChanged();
    void openRouterModelSearchChanged();
    void showOpenRouterModelPickerChanged();
    void copiedMessageIDChanged();
    void messagesChanged();
    void inputTextChanged();
    void isLoadingChanged();
    void showKeyEditorChanged();
    void providerStatusesChanged();
    void keyNoticeChanged();
    void historyNoticeChanged();
    void keyringWorkChanged();

private:
    // A provider's connection test under way and who waits for its verdict.
    struct RunningTest {
        quint64 serial = 0;
        QPointer<ChatHttpCall> call;
        QList<std::function<void()>> waiters;
    };
    // The reply under way: the provider asked (the selected one), its
    // placeholder and what has streamed in.
    struct PendingReply {
        AIProvider provider;
        QUuid placeholder;
        QString streamed;
        QPointer<ChatHttpCall> call;
        // The hosted route's: what the knowledge base answers if the service cannot.
        QString question;
    };

    // A history being read on the keyring's queue (its key is not held yet).
    // Until it comes, what the transcript gains is kept here once its
    // provider is left, and the stored history is written by no one.
    struct HistoryRead {
        QList<ChatMessage> added;
        // The transcript was emptied meanwhile: the stored history goes once read.
        bool emptied = false;
    };

    // Runs `work` on the keyring's queue; `done` gets its result here.
    template <typename Work, typename Done>
    void askKeyring(Work work, Done done);
    void loadKeys();
    void applyKeys(const ChatStorageResult<AIKeychain::Keys>& stored);
    void loadHistory();
    void showHistory(const AIChatStore::Loaded& history, const QList<ChatMessage>& added, bool emptied);
    void historyArrived(AIProvider provider, const AIChatStore::Loaded& history);
    // The transcript is emptied: the stored history goes too, now or once read.
    void emptyHistory(AIProvider provider, bool removeStored);
    void persistMessages();
    // Saves `messages` as the history of `provider`; for the selected one,
    // says what went wrong or was left out, and drops that from the transcript.
    void saveHistory(const QList<ChatMessage>& messages, AIProvider provider);
    // What is written of `messages`: the reply under way marked interrupted,
    // for whoever reads it after a kill.
    QList<ChatMessage> storedForm(const QList<ChatMessage>& messages, AIProvider provider) const;
    void providerReply(AIProvider provider, const QString& key, const QList<ChatMessage>& snapshot);
    void hostedReply(AIProvider provider, const QList<ChatMessage>& snapshot);
    void finishHostedReply(const QUuid& placeholder, const HostedReply& reply);
    void hostedReplyOverdue();
    FQAIAuthStore& account() const;
    void deliverStreamChunk(const QUuid& placeholder, const QString& chunk);
    // A provider's reply is settled (and saved) once its callback has
    // returned: the body it came in and the decoder's copies are gone by
    // then, so a long one is not held three times over while the history is
    // written. At quit, at once.
    void settleLater(const QUuid& placeholder, const ProviderReply& reply);
    void settleArrived();
    void finishReply(const QUuid& placeholder, const ProviderReply& reply);
    // The placeholder's final text; no text removes it.
    void settlePlaceholder(const PendingReply& pending, const std::optional<QString>& text, bool isError,
                           bool interrupted = false);
    // The reply under way starts: its deadline runs.
    void beginReply(AIProvider provider, const QUuid& placeholder);
    // The reply under way is over: no longer pending, its deadline stopped.
    PendingReply takePending();
    // Its deadline passed: it ends as cancelled, saying so; the hosted
    // route's as at a transport failure.
    void replyOverdue();
    void deliverLater(std::function<void()> work);
    ChatHttpCall* sendWhole(const ChatHttpClient::Request& request, const QString& providerName,
                            std::function<ProviderReply(const QByteArray&)> read, ReplyDone done);
    ChatHttpClient::Request testRequest(AIProvider provider, const QString& key) const;
    ChatHttpCall* checkOllama(AIProvider provider, TestDone done);
    // Everyone waiting for the provider's test; the test under way, if any, ends.
    QList<std::function<void()>> endTest(AIProvider provider);
    void log(const QString& line) const;
    void setStatus(AIProvider provider, const AIProviderStatus& status);
    void setCopiedMessageID(const std::optional<QUuid>& id);
    void setKeyNotice(const QString& text);
    void setHistoryNotice(const QString& text);
    void noteHistoryError(const std::optional<ChatStorageError>& error);

    AIProvider m_selectedProvider = AIProvider::fernquill;
    QString m_apiKeyDraft;
    QString m_groqModel;
    QString m_openRouterModel;
    QList<OpenRouterModelChoice> m_openRouterModels;
    bool m_openRouterModelsLoading = false;
    QString m_openRouterModelSearch;
    bool m_showOpenRouterModelPicker = false;
    std::optional<QUuid> m_copiedMessageID;
    QList<ChatMessage> m_messages;
    QString m_inputText;
    bool m_isLoading = false;
    bool m_showKeyEditor = false;
    ProviderStatuses m_providerStatuses;
    QHash<AIProvider, QString> m_keys;
    bool m_suppressPersist = false;
    bool m_keysReading = false;
    int m_keyringCalls = 0;
    // At most one read per provider: leaving it and coming back finds it under way.
    QHash<AIProvider, HistoryRead> m_historyReads;
    QString m_keyNotice;
    QString m_historyNotice;
    // The notice tells of a failure, which a save that works ends.
    bool m_historyFailing = false;
    Network m_network;
    ChatHttpClient* m_client;
    QTimer m_statusTimer;
    QTimer m_streamSaveTimer;
    QTimer m_streamShowTimer;
    QTimer m_replyDeadline;
    bool m_streamShowPending = false;
    QList<QPointer<const QObject>> m_shownPages;
    std::optional<PendingReply> m_pending;
    struct ArrivedReply {
        QUuid placeholder;
        ProviderReply reply;
    };
    std::optional<ArrivedReply> m_arrived;
    // At most one test per provider: a server that never ends one must not
    // collect a connection at every poll.
    QHash<AIProvider, RunningTest> m_tests;
    quint64 m_testSerial = 0;
};

}  // namespace vantle
