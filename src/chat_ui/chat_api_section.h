#pragma once

#include "chat/ai_provider.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QScrollArea;
class QVBoxLayout;

namespace vantle {

class AIChatModel;
class AIProviderPicker;
class FQAIAuthStore;
class FQAISignInCard;
class MinimalButton;
class OpenRouterModelPickerPresenter;
class PlainTextButton;
class PlateField;
class PressableView;
class ProviderStatusIndicator;
class RoleLabel;

// The Chat tab's API page: pick a provider, see and test its connection,
// store or remove its key (or enable a local server), choose the Groq or
// OpenRouter model, and sign in to the hosted assistant. Everything it
// shows lives in the chat model and the account store; a typed key is one
// draft shared by every key field, emptied whenever the page is shown or
// the provider changes, and never filled with a stored key.
class ChatAPISection : public QWidget {
    Q_OBJECT
public:
    enum class Group { hostedAssistant, groq, openRouter, otherCloud, localServer };
    static Group groupOf(AIProvider provider);
    // "Enable" for the local servers, "Save Key" for the rest.
    static QString saveTitle(AIProvider provider);

    static inline const QString kTitle = QStringLiteral("AI Providers");
    static inline const QString kIntro = QStringLiteral(
        "API keys are encrypted in the keyring. Cloud providers need a key; LM Studio, Ollama, and Hermes use Enable.");
    static inline const QString kPrivacyNote = QStringLiteral(
        "Privacy: keys stay on this computer. fq.AI sign-in uses vantle.app (same account as fernquillAI). Chat "
        "messages are sent only to the provider you pick.");
    static inline const QString kGroqHelp = QStringLiteral(
        "From console.groq.com/keys \u2014 keys start with gsk_. Encrypted in the keyring.");

    // The shared chat model and account, no back button.
    explicit ChatAPISection(QWidget* parent = nullptr);
    ChatAPISection(AIChatModel& chat, FQAIAuthStore& auth, std::function<void()> onBackToChat = {},
                   QWidget* parent = nullptr);

    PressableView* backButton() const { return m_back; }
    AIProviderPicker* picker() const { return m_picker; }
    ProviderStatusIndicator* statusIndicator() const { return m_indicator; }
    RoleLabel* statusLabel() const { return m_statusLabel; }
    MinimalButton* testButton() const { return m_test; }
    RoleLabel* setupHintLabel() const { return m_setupHint; }
    FQAISignInCard* signInCard() const { return m_signIn; }
    // The key field of the selected provider's group; none for the hosted assistant.
    PlateField* keyField() const;
    QComboBox* groqModelPicker() const { return m_groqPicker; }
    PlateField* groqModelField() const { return m_groqModelField; }
    RoleLabel* openRouterModelLabel() const { return m_openRouterLabel; }
    RoleLabel* openRouterCountLabel() const { return m_openRouterCount; }
    MinimalButton* browseButton() const { return m_browse; }
    PlateField* openRouterModelField() const { return m_openRouterModelField; }
    MinimalButton* saveButton() const { return m_save; }
    PlainTextButton* removeButton() const { return m_remove; }
    PlainTextButton* keyPageLink() const { return m_keyPage; }
    RoleLabel* keyNoticeLabel() const { return m_keyNotice; }
    OpenRouterModelPickerPresenter* modelPicker() const { return m_presenter; }
    QScrollArea* page() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildBackBar(std::function<void()> onBackToChat);
    QWidget* buildPage();
    void buildGroqBlock(QVBoxLayout* rows, QWidget* page);
    void buildOpenRouterBlock(QVBoxLayout* rows, QWidget* page);
    PlateField* addKeyField(QVBoxLayout* rows, QWidget* page, const QString& placeholder);
    void syncProvider();
    void syncStatus();
    void syncDraft();
    void syncConfigured();
    void syncGroqModel();
    void syncOpenRouterModel();
    void syncKeyNotice();

    AIChatModel& m_chat;
    FQAIAuthStore& m_auth;
    PressableView* m_back = nullptr;
    AIProviderPicker* m_picker = nullptr;
    QScrollArea* m_scroll = nullptr;
    ProviderStatusIndicator* m_indicator = nullptr;
    RoleLabel* m_statusLabel = nullptr;
    MinimalButton* m_test = nullptr;
    RoleLabel* m_setupHint = nullptr;
    FQAISignInCard* m_signIn = nullptr;
    QList<QWidget*> m_groqRows;
    QList<QWidget*> m_openRouterRows;
    PlateField* m_groqKey = nullptr;
    PlateField* m_openRouterKey = nullptr;
    PlateField* m_plainKey = nullptr;
    QComboBox* m_groqPicker = nullptr;
    PlateField* m_groqModelField = nullptr;
    RoleLabel* m_openRouterLabel = nullptr;
    RoleLabel* m_openRouterCount = nullptr;
    MinimalButton* m_browse = nullptr;
    PlateField* m_openRouterModelField = nullptr;
    QWidget* m_keyButtons = nullptr;
    MinimalButton* m_save = nullptr;
    PlainTextButton* m_remove = nullptr;
    PlainTextButton* m_keyPage = nullptr;
    RoleLabel* m_keyNotice = nullptr;
    OpenRouterModelPickerPresenter* m_presenter = nullptr;
    // The group shown last: entering the OpenRouter block asks for the list.
    std::optional<Group> m_shownGroup;
};

}  // namespace vantle
