#pragma once

#include "chat/ai_provider.h"
#include "chat/ai_provider_status.h"
#include "chat/chat_storage_error.h"
#include "chat/open_router_model_choice.h"
#include "foundation/chat_message.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace vantle {

// The chat's state on the main thread: the selected provider and its
// transcript, the composer and key texts, the model choices, each provider's
// status and the stored keys. Every change of the transcript is saved for the
// selected provider. Where keys or a history cannot be read or stored, the
// notices say so and nothing stored is written over.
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
    Q_PROPERTY(bool showOpenRouterModelPicker READ showOpenRouterModelPicker WRITE setShowOpenRouterModelPicker
                   NOTIFY showOpenRouterModelPickerChanged)
    Q_PROPERTY(std::optional<QUuid> copiedMessageID READ copiedMessageID NOTIFY copiedMessageIDChanged)
    Q_PROPERTY(QList<ChatMessage> messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showKeyEditor READ showKeyEditor WRITE setShowKeyEditor NOTIFY showKeyEditorChanged)
    Q_PROPERTY(ProviderStatuses providerStatuses READ providerStatuses NOTIFY providerStatusesChanged)
    Q_PROPERTY(QString keyNotice READ keyNotice NOTIFY keyNoticeChanged)
    Q_PROPERTY(QString historyNotice READ historyNotice NOTIFY historyNoticeChanged)
public:
    using ProviderStatuses = QHash<AIProvider, AIProviderStatus>;

    // How long a copied message stays marked.
    static constexpr int kCopiedMarkMs = 1400;

    static AIChatModel& shared();
    // Starts up from the stored provider, keys and history.
    explicit AIChatModel(QObject* parent = nullptr);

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
    // Why the selected provider's history cannot be read or saved; empty when all is well.
    QString historyNotice() const { return m_historyNotice; }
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
    AIProviderStatus status(AIProvider provider) const;

    void selectProvider(AIProvider provider);
    void saveKey();
    void removeKey();
    QString currentModel() const;
    void setGroqModel(const QString& id);
    void setOpenRouterModel(const QString& id);
    QList<OpenRouterModelChoice> filteredOpenRouterModels() const;
    QString openRouterModelLabel(const QString& id) const;
    void copyMessage(const ChatMessage& message);
    void clearChat();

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

private:
    void loadKeys();
    void loadHistory();
    void persistMessages();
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
    QString m_keyNotice;
    QString m_historyNotice;
};

}  // namespace vantle
