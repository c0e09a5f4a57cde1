/*
 * Keeps the chat and the API setup as two prebuilt pages in one stack and shows one of them. Each
 * page is handed a callback that switches to the other, and the open-main-window notification can
 * switch too, once its entry has been read as a section. These routes all end in setSection, which
 * keeps m_section and the visible page in step and signals only real changes.
 */
#include "chat_ui/chat_tab_view.h"

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/ai_chat_view.h"
#include "chat_ui/chat_api_section.h"
#include "chat_ui/vantle_cursor.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"

#include <QPainter>
#include <QStackedLayout>

namespace vantle {

std::optional<ChatSection> ChatTabView::requestedSection(const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(kOpenMainWindowChatSectionKey);
    // A missing key gives an invalid QVariant, which fails this check too. Without the check,
    // toString would turn a number into text and let it be matched.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return chatSectionFromRawValue(value.toString());
}

ChatTabView::ChatTabView(QWidget* parent) : ChatTabView(AIChatModel::shared(), FQAIAuthStore::shared(), parent) {}

ChatTabView::ChatTabView(AIChatModel& model, FQAIAuthStore& account, QWidget* parent) : QWidget(parent) {
    m_pages = new QStackedLayout(this);
    m_chat = new AIChatView(
        model, account, false, [this] { setSection(ChatSection::api); }, this);
    m_pages->addWidget(m_chat);
    m_api = new ChatAPISection(
        model, account, [this] { setSection(ChatSection::chat); }, this);
    m_pages->addWidget(m_api);
    m_pages->setCurrentWidget(m_chat);
    // Heard for as long as the tab exists.
    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, this, [this](const platform::Notification& note) { handleOpenMainWindow(note.userInfo); });
}

void ChatTabView::setSection(ChatSection section) {
    if (section == m_section) return;
    m_section = section;
    m_pages->setCurrentWidget(section == ChatSection::api ? m_api : static_cast<QWidget*>(m_chat));
    Q_EMIT sectionChanged();
}

void ChatTabView::handleOpenMainWindow(const QVariantMap& userInfo) {
    if (const auto section = requestedSection(userInfo)) setSection(*section);
}

void ChatTabView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VantleCursor::background());
}

}  // namespace vantle
