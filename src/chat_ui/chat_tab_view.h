#pragma once

#include "chat_ui/chat_section.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace vantle {

class AIChatModel;
class AIChatView;
class ChatAPISection;
class FQAIAuthStore;

// The main window's Chat tab: the chat or the API setup, one at a time. It
// starts on the chat each time it is built, and any part of the program can
// pick a page with the open-main-window request's "chatSection".
class ChatTabView : public QWidget {
    Q_OBJECT
public:
    // The page a request names: none when it names none, or names it in
    // another type or another letter case.
    static std::optional<ChatSection> requestedSection(const QVariantMap& userInfo);

    // The shared chat model and account.
    explicit ChatTabView(QWidget* parent = nullptr);
    ChatTabView(AIChatModel& model, FQAIAuthStore& account, QWidget* parent = nullptr);

    ChatSection section() const { return m_section; }
    void setSection(ChatSection section);
    void handleOpenMainWindow(const QVariantMap& userInfo);
    AIChatView* chatView() const { return m_chat; }
    ChatAPISection* apiPage() const { return m_api; }

Q_SIGNALS:
    void sectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStackedLayout* m_pages = nullptr;
    AIChatView* m_chat = nullptr;
    ChatAPISection* m_api = nullptr;
    ChatSection m_section = ChatSection::chat;
};

}  // namespace vantle
