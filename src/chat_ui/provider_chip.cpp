/*
 * Draws a pressable capsule with a provider's name on the left and a status dot on the right.
 * Selection decides the title's weight and all three colours, while the status goes straight to
 * the indicator, a child widget that shows it. sizeHint(), resizeEvent() and paintEvent() share
 * the same paddings and have to agree: the first reserves the room, the second places the dot, and
 * the third fits the title into what is left of it.
 */
#include "chat_ui/provider_chip.h"

#include "chat_ui/chat_appearance.h"
#include "chat_ui/provider_status_indicator.h"
#include "ui_kit/capsule_bar.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {
constexpr double kHorizontalPadding = 8;
constexpr double kVerticalPadding = 5;
constexpr double kSpacing = 5;
}  // namespace

ProviderChip::ProviderChip(AIProvider provider, std::function<void()> action, QWidget* parent)
    : PressableView(parent), m_provider(provider) {
    setText(displayName(provider));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction(std::move(action));
    m_indicator = new ProviderStatusIndicator(AIProviderStatus::initial(), this);
    ViewTheme::follow(this);
}

void ProviderChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // The selected title is semi-bold and so may be wider; the layout has to ask for the size
    // again, not just repaint.
    updateGeometry();
    update();
}

void ProviderChip::setStatus(const AIProviderStatus& status) { m_indicator->setStatus(status); }

QColor ProviderChip::titleColor() const { return m_selected ? ViewTheme::accent() : ViewTheme::secondaryText(this); }

QColor ProviderChip::fillColor() const {
    return m_selected ? ViewTheme::withOpacity(ViewTheme::accent(), 0.12) : QColor(Qt::transparent);
}

QColor ProviderChip::outlineColor() const {
    return m_selected ? ViewTheme::withOpacity(ViewTheme::accent(), 0.5)
                      : ViewTheme::withOpacity(ChatAppearance::stroke(), 0.4);
}

QFont ProviderChip::titleFont() const {
    // Used for measuring as well as for drawing, so the reserved width matches the weight that is
    // painted.
    return UIMetrics::of(this).font(FontRole::caption, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize ProviderChip::sizeHint() const {
    const QFont font = titleFont();
    const QSize dot = m_indicator->sizeHint();
    // For a title 50 wide and a dot of 8 this is 16 + 50 + 5 + 8 = 79. Fractions are rounded up
    // below so that the title isn't squeezed.
    const double width = kHorizontalPadding * 2 + FittedText::advance(font, text()) + kSpacing + dot.width();
    const double height = kVerticalPadding * 2 + std::max<double>(FittedText::lineHeight(font), dot.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ProviderChip::resizeEvent(QResizeEvent* event) {
    PressableView::resizeEvent(event);
    const QSize dot = m_indicator->sizeHint();
    // Pinned to the right padding and centred in height: in a chip 79 wide, a dot of 8 starts at
    // 79 - 8 - 8 = 63.
    m_indicator->setGeometry(width() - int(kHorizontalPadding) - dot.width(), (height() - dot.height()) / 2,
                             dot.width(), dot.height());
}

void ProviderChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The inset is half the outline's width of 0.5, which keeps the whole stroke inside the
    // widget.
    const QPainterPath capsule = CapsuleBar::capsule(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    painter.save();
    painter.setClipPath(capsule);
    painter.fillPath(capsule, fillColor());
    painter.restore();
    painter.setPen(QPen(outlineColor(), 0.5));
    painter.drawPath(capsule);
    // The title ends 5 before the dot, so this relies on the position set in resizeEvent(). With
    // the dot at 63 the width is 63 - 5 - 8 = 50, just what sizeHint() allowed for; in a narrower
    // chip FittedText has to fit the title into less.
    const QRectF titleBox(kHorizontalPadding, 0, m_indicator->x() - kSpacing - kHorizontalPadding, height());
    FittedText::fit(titleFont(), text(), titleBox.width())
        .draw(painter, titleBox, Qt::AlignLeft | Qt::AlignVCenter, titleColor());
}

}  // namespace vantle
