/*
 * Builds the row once in the constructor and keeps it current through sync(), which rereads the
 * chat model and the account store when one of the connected signals fires. The static helpers
 * decide the texts, colours and the account pill from plain values, and sync() copies their
 * results into the widgets. The row keeps references to the model and the store, so both must
 * outlive it.
 */
#include "chat_ui/chat_header.h"

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_pill.h"
#include "chat_ui/vantle_cursor.h"
#include "ui_kit/symbol_image.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vantle {
namespace {

// The sparkle before "Agent".
class SparkleMark : public QWidget {
public:
    explicit SparkleMark(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        SymbolImage::paint(painter, QStringLiteral("sparkle"), QRectF(rect()), VantleCursor::textSecondary(), 1);
    }
};

}  // namespace

ChatHeader::Padding ChatHeader::paddingFor(bool compact) { return compact ? Padding{12, 8} : Padding{16, 11}; }

QString ChatHeader::statusText(AIConnectionState state) {
    return state == AIConnectionState::connected ? kOnline : rawValue(state);
}

QColor ChatHeader::statusColor(AIConnectionState state) {
    return state == AIConnectionState::connected ? VantleCursor::online() : VantleCursor::textMuted();
}

// Gives no pill unless the provider is a hosted plate. A signed-in account with an empty email
// shows "Account", so the pill is not left blank.
std::optional<ChatHeader::AccountPill> ChatHeader::accountPillFor(AIProvider provider, bool signedIn,
                                                                  const QString& email) {
    if (kindOf(provider) != AIProviderKind::hostedPlate) return std::nullopt;
    if (!signedIn) {
        return AccountPill{QStringLiteral("Sign in"), VantleCursor::textMuted(),
                           QStringLiteral("Sign in to fernquillAI")};
    }
    return AccountPill{email.isEmpty() ? QStringLiteral("Account") : email, VantleCursor::online(),
                       QStringLiteral("fernquillAI account")};
}

ChatHeader::ChatHeader(AIChatModel& model, FQAIAuthStore& account, bool compact, std::function<void()> openKeys,
                       std::function<void()> openAccount, std::function<void()> newConversation, QWidget* parent)
    : QWidget(parent), m_chat(model), m_auth(account) {
    // Compact padding is 12 and 8, so the margins become 12, 8, 12 and 9; paintEvent() draws the
    // hairline in that extra bottom pixel.
    const Padding padding = paddingFor(compact);
    auto* row = new QHBoxLayout(this);
    // One more at the bottom for the hairline.
    row->setContentsMargins(padding.horizontal, padding.vertical, padding.horizontal, padding.vertical + 1);
    row->setSpacing(10);
    row->addWidget(new SparkleMark(this));
    auto* agent = new ChatLabel(kAgent, 13, QFont::DemiBold, VantleCursor::textPrimary(), this);
    m_provider = new ChatLabel(QString(), 11, QFont::Medium, VantleCursor::textMuted(), this);
    auto* dot = new ChatLabel(QStringLiteral("·"), VantleCursor::textMuted(), this);
    // Short of room, only the model's name gives way.
    for (ChatLabel* whole : {agent, m_provider, dot}) {
        // Fixed holds these labels at their size hint. The model's label keeps ChatLabel's
        // Preferred policy, so the layout can squeeze it and it elides.
        whole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(whole);
    }
    m_model = new ChatLabel(QString(), 11, QFont::Medium, VantleCursor::textMuted(), this);
    row->addWidget(m_model, 0);
    m_status = new ChatPill(ChatPill::headerStyle(), this);
    m_status->makeStatic();
    row->addWidget(m_status);
    m_account = new ChatPill(ChatPill::headerStyle(), this);
    connect(m_account, &QAbstractButton::clicked, this, [openAccount] { openAccount(); });
    row->addWidget(m_account);
    row->addStretch(1);
    // Without `openKeys`, or in compact, m_keys stays null, so keyButton() can return null.
    if (openKeys && !compact) {
        m_keys = new ChatIconButton(QStringLiteral("key.fill"), 12, VantleCursor::textMuted(), kKeysTooltip, this);
        connect(m_keys, &QAbstractButton::clicked, this, [openKeys] { openKeys(); });
        row->addWidget(m_keys);
    }
    m_new = new ChatIconButton(QStringLiteral("square.and.pencil"), 12, VantleCursor::textMuted(), kNewTooltip, this);
    connect(m_new, &QAbstractButton::clicked, this, [newConversation] { newConversation(); });
    row->addWidget(m_new);

    // The braced list deduces a single type, so a signal added here must have the same signature
    // as the others.
    for (auto signal : {&AIChatModel::selectedProviderChanged, &AIChatModel::providerStatusesChanged,
                        &AIChatModel::groqModelChanged, &AIChatModel::openRouterModelChanged}) {
        connect(&m_chat, signal, this, &ChatHeader::sync);
    }
    connect(&m_auth, &FQAIAuthStore::sessionChanged, this, &ChatHeader::sync);
    // The labels and pills were created empty; this first pass fills them without waiting for a
    // signal.
    sync();
}

// Refreshes everything whichever signal fired. That is cheap to repeat, because the label and pill
// setters used here return early when nothing changed.
void ChatHeader::sync() {
    const AIProvider provider = m_chat.selectedProvider();
    m_provider->setText(displayName(provider));
    m_model->setText(m_chat.currentModel());
    const AIConnectionState state = m_chat.status(provider).state;
    m_status->setLabel(statusText(state));
    m_status->setTextColor(statusColor(state));
    const auto pill = accountPillFor(provider, m_auth.isSignedIn(), m_auth.signedInEmail());
    m_account->setVisible(pill.has_value());
    // Without an account pill the old text and colour stay on the hidden widget; they are
    // overwritten before it shows again.
    if (pill) {
        m_account->setLabel(pill->text);
        m_account->setTextColor(pill->color);
        m_account->setToolTip(pill->tooltip);
    }
}

void ChatHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VantleCursor::background());
    painter.fillRect(QRect(0, height() - 1, width(), 1), VantleCursor::hairline());
}

}  // namespace vantle
