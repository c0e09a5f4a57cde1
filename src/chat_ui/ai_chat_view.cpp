/*
 * Stacks two pages, the key setup and the chat itself, and shows the one that fits whether the
 * model's selected provider is configured. User actions go into the model, and its change signals
 * come back to two sync methods: one picks the page, the other shows or hides the starter prompts.
 * The constructor connects the signals and then runs both syncs once, so the view starts in step
 * with the model. Show and hide events tell the model whether this page is in view.
 */
#include "chat_ui/ai_chat_view.h"

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/chat_composer.h"
#include "chat_ui/chat_empty_state.h"
#include "chat_ui/chat_header.h"
#include "chat_ui/chat_history_notice.h"
#include "chat_ui/chat_transcript.h"
#include "chat_ui/inline_key_setup.h"
#include "chat_ui/open_router_model_picker_presenter.h"
#include "chat_ui/vantle_cursor.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vantle {
namespace {

// The transcript below and, while there is no conversation, the starter
// prompts over it; both fill the area.
class MessageArea : public QWidget {
public:
    // Both widgets are made without a parent by the view's constructor; here they get their owner.
    MessageArea(ChatTranscript* transcript, ChatEmptyState* empty, QWidget* parent)
        : QWidget(parent), m_transcript(transcript), m_empty(empty) {
        transcript->setParent(this);
        empty->setParent(this);
        // Siblings are drawn in stacking order: raised, the prompts lie over the transcript and
        // get the clicks first.
        empty->raise();
    }

protected:
    // No layout manages the two, since a box layout would put them side by side; each resize gives
    // both the full area.
    void resizeEvent(QResizeEvent*) override {
        m_transcript->setGeometry(rect());
        m_empty->setGeometry(rect());
    }

private:
    ChatTranscript* m_transcript;
    ChatEmptyState* m_empty;
};

}  // namespace

const QStringList& AIChatView::defaultStarters() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList starters{
        QStringLiteral("What can Vantle monitor?"),   QStringLiteral("Write a Swift helper for CPU %"),
        QStringLiteral("Explain thermal throttling"), QStringLiteral("How do I install Vantle?"),
        QStringLiteral("Plan a small CLI in Python"), QStringLiteral("Debug a SwiftUI layout"),
    };
    return starters;
}

void AIChatView::openAPISetupInMainWindow() {
    platform::NotificationCenter::shared().post(
        kOpenMainWindow, nullptr,
        {{kOpenMainWindowTabKey, QStringLiteral("Chat")}, {kOpenMainWindowChatSectionKey, QStringLiteral("api")}});
}

AIChatView::AIChatView(AIChatModel& model, FQAIAuthStore& account, bool compact, std::function<void()> onOpenAPISetup,
                       QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_account(account),
      m_compact(compact),
      m_onOpenAPISetup(std::move(onOpenAPISetup)) {
    m_pages = new QStackedLayout(this);

    m_setupPage = new InlineKeySetup(model, compact, m_onOpenAPISetup, &AIChatView::openAPISetupInMainWindow, this);
    m_pages->addWidget(m_setupPage);

    m_chatPage = new QWidget(this);
    auto* frame = new QVBoxLayout(m_chatPage);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // The clear action reads m_composer when it runs, not here: the composer is made further down,
    // so the action must not run before this constructor is done.
    m_header = new ChatHeader(
        model, account, compact, m_onOpenAPISetup, [this] { openAccountSetup(); },
        [this] {
            m_model.clearChat();
            m_composer->focusField();
        },
        m_chatPage);
    frame->addWidget(m_header);
    m_historyNotice = new ChatHistoryNotice(model, compact, m_chatPage);
    frame->addWidget(m_historyNotice);
    m_transcript = new ChatTranscript(model, compact);
    // send() takes no text, so the prompt has to be in the model's input before it is called.
    m_empty = new ChatEmptyState(defaultStarters(), compact, [this](const QString& prompt) {
        m_model.setInputText(prompt);
        m_model.send();
    });
    // Stretch 1 gives the message area the height that the other rows leave over.
    frame->addWidget(new MessageArea(m_transcript, m_empty, m_chatPage), 1);
    frame->addSpacing(6);
    m_composer = new ChatComposer(model, compact, m_chatPage);
    frame->addWidget(m_composer);
    m_pages->addWidget(m_chatPage);
    // The sheet shows over this view while it is on screen and the model asks for it.
    m_modelPicker = new OpenRouterModelPickerPresenter(model, this);

    // The list compiles because these signals share one member pointer type; one with other
    // parameters needs a connect of its own. Extra calls cost little, as choosing the page already
    // shown changes nothing.
    for (auto signal :
         {&AIChatModel::selectedProviderChanged, &AIChatModel::providerStatusesChanged,
          &AIChatModel::apiKeyDraftChanged, &AIChatModel::keyNoticeChanged, &AIChatModel::messagesChanged}) {
        connect(&m_model, signal, this, &AIChatView::syncConfigured);
    }
    connect(&m_model, &AIChatModel::messagesChanged, this, &AIChatView::syncEmptyState);
    connect(&m_model, &AIChatModel::isLoadingChanged, this, &AIChatView::syncEmptyState);
    syncConfigured();
    syncEmptyState();
}

bool AIChatView::isShowingSetup() const { return m_pages->currentWidget() == m_setupPage; }

// isHidden() reads the widget's own flag; isVisible() would also be false while the setup page
// covers the chat or the window is closed.
bool AIChatView::isEmptyStateShown() const { return !m_empty->isHidden(); }

void AIChatView::syncConfigured() {
    m_pages->setCurrentWidget(m_model.isSelectedConfigured() ? m_chatPage : m_setupPage);
}

// Both conditions count: with 0 messages but the model loading, the prompts stay hidden.
void AIChatView::syncEmptyState() { m_empty->setVisible(m_model.messages().isEmpty() && !m_model.isLoading()); }

void AIChatView::openAccountSetup() {
    // The callback is empty by default, and calling an empty std::function throws, so it is tested
    // first.
    if (m_onOpenAPISetup) {
        m_onOpenAPISetup();
    } else {
        openAPISetupInMainWindow();
    }
}

void AIChatView::handleAppear() {
    // Showing the chat restarts the status polling (and allows the tests
    // that cost a completion while it is in view).
    m_model.setChatPageShown(this, true);
    m_composer->focusField();
    m_model.loadOpenRouterModels();
}

void AIChatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    handleAppear();
}

// Undoes the mark handleAppear set, under the same pointer, so the model hears that this page left
// the view.
void AIChatView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model.setChatPageShown(this, false);
}

void AIChatView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VantleCursor::background());
}

}  // namespace vantle
