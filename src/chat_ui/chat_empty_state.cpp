#include "chat_ui/chat_empty_state.h"

#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_logo.h"
#include "chat_ui/vantle_cursor.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {

constexpr int kCardPadH = 12;
constexpr int kCardPadV = 11;
constexpr int kCardFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Between each two of the column's children, its spacers included.
constexpr int kStackSpacing = 22;
// Between the cards, both ways.
constexpr int kGridSpacing = 8;

// The cards' text shrinks no further than this share of its size.
constexpr double kLeastCardTextScale = 0.8;
constexpr double kCardTextScaleStep = 0.05;

QFont cardFont(double scale) { return ChatFont::of(12.5 * scale); }

}  // namespace

ChatStarterCard::ChatStarterCard(const QString& prompt, QWidget* parent) : QAbstractButton(parent), m_prompt(prompt) {
    setAccessibleName(prompt);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChatStarterCard::setTextScale(double scale) {
    if (scale == m_textScale) return;
    m_textScale = scale;
    updateGeometry();
    update();
}

int ChatStarterCard::heightForWidth(int width) const { return heightAt(width, m_textScale); }

int ChatStarterCard::heightAt(int width, double scale) const {
    const QRect text = QFontMetrics(cardFont(scale))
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
    painter.setFont(cardFont(m_textScale));
    painter.setPen(VantleCursor::textSecondary());
    painter.drawText(rect().adjusted(kCardPadH, kCardPadV, -kCardPadH, -kCardPadV), kCardFlags, m_prompt);
}

ChatEmptyState::Spacing ChatEmptyState::spacingFor(bool compact) {
    return compact ? Spacing{16, 100, 20, 22} : Spacing{28, 140, 48, 26};
}

ChatEmptyState::ChatEmptyState(const QStringList& starters, bool compact, std::function<void(const QString&)> onStarter,
                               QWidget* parent)
    : QWidget(parent), m_spacing(spacingFor(compact)) {
    m_titles = new QWidget(this);
    auto* titles = new QVBoxLayout(m_titles);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(10);
    auto* logo = new ChatLogo(m_titles);
    titles->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new ChatLabel(kTitle, m_spacing.titleSize, QFont::DemiBold, VantleCursor::textPrimary(), m_titles);
    title->setAlignment(Qt::AlignCenter);
    titles->addWidget(title);
    auto* subtitle = new ChatLabel(kSubtitle, 13.5, QFont::Normal, VantleCursor::textMuted(), m_titles);
    subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(subtitle);

    m_grid = new QWidget(this);
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < starters.size(); ++i) {
        auto* card = new ChatStarterCard(starters[i], m_grid);
        connect(card, &QAbstractButton::clicked, this, [onStarter, prompt = starters[i]] { onStarter(prompt); });
        grid->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
    }
}

bool ChatEmptyState::event(QEvent* event) {
    // The title block or the grid asks for another size.
    if (event->type() == QEvent::LayoutRequest) arrange();
    return QWidget::event(event);
}

void ChatEmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ChatEmptyState::arrange() {
    const QRect inner = rect().adjusted(m_spacing.horizontal, 0, -m_spacing.horizontal, 0);
    // As wide as the room allows, up to the grid's limit, centred.
    const int gridWidth = std::clamp(inner.width(), 0, kGridMaximumWidth);
    // A font with tall lines (Noto Sans) in a small window: the cards' text
    // shrinks a little until they fit, as far as it may.
    double scale = 1;
    while (scale > kLeastCardTextScale + kCardTextScaleStep / 2 && gridHeightAt(gridWidth, scale) > height())
        scale -= kCardTextScaleStep;
    for (ChatStarterCard* card : std::as_const(m_cards)) card->setTextScale(scale);
    const int gridHeight = m_grid->heightForWidth(gridWidth);
    const int titlesHeight = m_titles->sizeHint().height();
    // Short of room (a history notice over a small window) the mark and the
    // title go before a card is cut: the cards are what the user acts on.
    const bool titlesFit = titlesHeight + kStackSpacing + gridHeight <= height();
    m_titles->setVisible(titlesFit);
    const int content = gridHeight + (titlesFit ? titlesHeight + kStackSpacing : 0);
    // One column: the top spacer, the content, the bottom spacer, the stack's
    // spacing between each two, then the bottom padding. The two spacers share
    // what is left evenly, the top one never under its minimum.
    const int spacers = height() - content - 2 * kStackSpacing - m_spacing.bottom;
    const int blank = height() - content;
    const int fixedBlank = m_spacing.topMinimum + 2 * kStackSpacing + m_spacing.bottom;
    // Without room for the top spacer's minimum, all the blank above and below
    // shrinks in proportion; taller than the room, the content stands on its
    // bottom edge.
    const int top = spacers >= m_spacing.topMinimum ? std::max(m_spacing.topMinimum, spacers / 2) + kStackSpacing
                    : blank > 0                     ? blank * (m_spacing.topMinimum + kStackSpacing) / fixedBlank
                                                    : blank;
    if (titlesFit) m_titles->setGeometry(inner.left(), top, inner.width(), titlesHeight);
    m_grid->setGeometry(inner.left() + (inner.width() - gridWidth) / 2, top + content - gridHeight, gridWidth,
                        gridHeight);
}

int ChatEmptyState::gridHeightAt(int width, double scale) const {
    const int column = (width - kGridSpacing) / 2;
    int height = 0;
    for (qsizetype row = 0; row < m_cards.size(); row += 2) {
        int tallest = m_cards[row]->heightAt(column, scale);
        if (row + 1 < m_cards.size()) tallest = std::max(tallest, m_cards[row + 1]->heightAt(column, scale));
        height += tallest + (row > 0 ? kGridSpacing : 0);
    }
    return height;
}

}  // namespace vantle
