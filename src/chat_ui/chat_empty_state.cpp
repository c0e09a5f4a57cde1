#include "chat_ui/chat_empty_state.h"

#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_logo.h"
#include "chat_ui/vantle_cursor.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {
namespace {

constexpr int kCardPadH = 12;
constexpr int kCardPadV = 11;
constexpr int kCardFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont cardFont() { return ChatFont::of(12.5); }

}  // namespace

ChatStarterCard::ChatStarterCard(const QString& prompt, QWidget* parent) : QAbstractButton(parent), m_prompt(prompt) {
    setAccessibleName(prompt);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ChatStarterCard::heightForWidth(int width) const {
    const QRect text = QFontMetrics(cardFont())
                           .boundingRect(QRect(0, 0, std::max(1, width - 2 * kCardPadH), 10000), kCardFlags, m_prompt);
    return text.height() + 2 * kCardPadV;
}

QSize ChatStarterCard::sizeHint() const { return QSize(200, heightForWidth(200)); }

QSize ChatStarterCard::minimumSizeHint() const { return QSize(10 + 2 * kCardPadH, heightForWidth(200)); }

void ChatStarterCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, VantleCursor::panel());
    if (isDown()) painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.05f));
    painter.setPen(QPen(VantleCursor::stroke(), 1));
    painter.drawPath(shape);
    painter.setFont(cardFont());
    painter.setPen(VantleCursor::textSecondary());
    painter.drawText(rect().adjusted(kCardPadH, kCardPadV, -kCardPadH, -kCardPadV), kCardFlags, m_prompt);
}

ChatEmptyState::Spacing ChatEmptyState::spacingFor(bool compact) {
    return compact ? Spacing{16, 100, 20, 22} : Spacing{28, 140, 48, 26};
}

ChatEmptyState::ChatEmptyState(const QStringList& starters, bool compact, std::function<void(const QString&)> onStarter,
                               QWidget* parent)
    : QWidget(parent) {
    const Spacing spacing = spacingFor(compact);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(spacing.horizontal, 0, spacing.horizontal, spacing.bottom);
    column->setSpacing(22);
    column->addSpacing(spacing.topMinimum);
    column->addStretch(1);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(10);
    auto* logo = new ChatLogo(this);
    titles->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new ChatLabel(kTitle, spacing.titleSize, QFont::DemiBold, VantleCursor::textPrimary(), this);
    title->setAlignment(Qt::AlignCenter);
    titles->addWidget(title);
    auto* subtitle = new ChatLabel(kSubtitle, 13.5, QFont::Normal, VantleCursor::textMuted(), this);
    subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(subtitle);
    column->addLayout(titles);

    auto* gridHolder = new QWidget(this);
    gridHolder->setMaximumWidth(kGridMaximumWidth);
    gridHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < starters.size(); ++i) {
        auto* card = new ChatStarterCard(starters[i], gridHolder);
        connect(card, &QAbstractButton::clicked, this, [onStarter, prompt = starters[i]] { onStarter(prompt); });
        grid->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
    }
    // As wide as the room allows, up to the grid's limit, centred.
    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(0);
    gridRow->addStretch(0);
    gridRow->addWidget(gridHolder, 1);
    gridRow->addStretch(0);
    column->addLayout(gridRow);
    column->addStretch(1);
}

}  // namespace vantle
