#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace vantle {

class AIChatModel;
class ChatComposer;
class ChatEmptyState;
class ChatHeader;
class ChatHistoryNotice;
class ChatTranscript;
class FQAIAuthStore;
class InlineKeySetup;
class OpenRouterModelPickerPresenter;

// The chat screen, in the popover (compact) and in the main window: the
// header, the history's notice while there is one, the transcript with the
// starter prompts over it while there is no conversation, and the composer;
// in their place, the key setup while the selected provider cannot be used
// yet. It keeps no state of its own beyond the composer's focus.
class AIChatView : public QWidget {
    Q_OBJECT
public:
    static const QStringList& defaultStarters();
    // Asks the shell for the main window's Chat tab on its API page.
    static void openAPISetupInMainWindow();

    // `onOpenAPISetup` is what setting up keys means where the view lives;
    // none in the popover.
    AIChatView(AIChatModel& model, FQAIAuthStore& account, bool compact, std::function<void()> onOpenAPISetup = {},
               QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    ChatHeader* header() const { return m_header; }
    ChatHistoryNotice* historyNotice() const { return m_historyNotice; }
    ChatTranscript* transcript() const { return m_transcript; }
    ChatComposer* composer() const { return m_composer; }
    ChatEmptyState* emptyState() const { return m_empty; }
    bool isEmptyStateShown() const;
    // Shown in place of the rest while the selected provider is not configured.
    InlineKeySetup* setupPage() const { return m_setupPage; }
    bool isShowingSetup() const;
    OpenRouterModelPickerPresenter* modelPicker() const { return m_modelPicker; }
    void handleAppear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncConfigured();
    void syncEmptyState();
    void openAccountSetup();

    AIChatModel& m_model;
    FQAIAuthStore& m_account;
    const bool m_compact;
    std::function<void()> m_onOpenAPISetup;
    QStackedLayout* m_pages = nullptr;
    InlineKeySetup* m_setupPage = nullptr;
    QWidget* m_chatPage = nullptr;
    ChatHeader* m_header = nullptr;
    ChatHistoryNotice* m_historyNotice = nullptr;
    ChatTranscript* m_transcript = nullptr;
    ChatEmptyState* m_empty = nullptr;
    ChatComposer* m_composer = nullptr;
    OpenRouterModelPickerPresenter* m_modelPicker = nullptr;
};

}  // namespace vantle
