#pragma once

#include "chat/ai_connection_state.h"
#include "chat/ai_provider.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantle {

class AIChatModel;
class ChatIconButton;
class ChatLabel;
class ChatPill;
class FQAIAuthStore;

// The chat's top row: the agent, the provider and model in use, the
// provider's state, the hosted assistant's account, and the buttons for the
// keys and a new conversation.
class ChatHeader : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAgent = QStringLiteral("Agent");
    static inline const QString kOnline = QStringLiteral("Online");
    static inline const QString kKeysTooltip = QStringLiteral("API keys");
    static inline const QString kNewTooltip = QStringLiteral("New Agent");

    struct Padding {
        int horizontal;
        int vertical;
        bool operator==(const Padding&) const = default;
    };
    static Padding paddingFor(bool compact);
    // "Online" for a connected provider, else the state's own label.
    static QString statusText(AIConnectionState state);
    static QColor statusColor(AIConnectionState state);

    struct AccountPill {
        QString text;
        QColor color;
        QString tooltip;
        bool operator==(const AccountPill&) const = default;
    };
    // Only the hosted assistant's plates have an account.
    static std::optional<AccountPill> accountPillFor(AIProvider provider, bool signedIn, const QString& email);

    // `openKeys` also gives the key button; `openAccount` is where the
    // account pill leads.
    ChatHeader(AIChatModel& model, FQAIAuthStore& account, bool compact, std::function<void()> openKeys,
               std::function<void()> openAccount, std::function<void()> newConversation, QWidget* parent = nullptr);

    ChatLabel* providerLabel() const { return m_provider; }
    ChatLabel* modelLabel() const { return m_model; }
    ChatPill* statusPill() const { return m_status; }
    ChatPill* accountPill() const { return m_account; }
    ChatIconButton* keyButton() const { return m_keys; }
    ChatIconButton* newConversationButton() const { return m_new; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    AIChatModel& m_chat;
    FQAIAuthStore& m_auth;
    ChatLabel* m_provider = nullptr;
    ChatLabel* m_model = nullptr;
    ChatPill* m_status = nullptr;
    ChatPill* m_account = nullptr;
    ChatIconButton* m_keys = nullptr;
    ChatIconButton* m_new = nullptr;
};

}  // namespace vantle
