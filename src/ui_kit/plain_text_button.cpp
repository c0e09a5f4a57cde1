/*
 * Sizes and draws a button from its title alone, in the font its role and weight give under the
 * current metrics, with the colour asked for again at each paint.
 */
#include "ui_kit/plain_text_button.h"

#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <cmath>

namespace vantle {

PlainTextButton::PlainTextButton(const QString& title, FontRole role, std::function<void()> action, QWidget* parent)
    : PressableView(parent), m_role(role) {
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction(std::move(action));
}

void PlainTextButton::setTint(std::function<QColor()> tint) {
    m_tint = std::move(tint);
    update();
}

QColor PlainTextButton::titleColor() const { return m_tint ? m_tint() : ViewTheme::secondaryText(this); }

void PlainTextButton::setWeight(QFont::Weight weight) {
    if (weight == m_weight) return;
    m_weight = weight;
    // Another weight changes the title's width, so the layout has to ask for the size hint again;
    // a repaint alone would fit the new title into the old width.
    updateGeometry();
    update();
}

QFont PlainTextButton::titleFont() const { return UIMetrics::of(this).font(m_role, m_weight); }

QSize PlainTextButton::sizeHint() const {
    const QFont font = titleFont();
    // The width is rounded up so the title is not squeezed by a fraction: 40.3 gives 41.
    return {int(std::ceil(FittedText::advance(font, text()))), int(FittedText::lineHeight(font))};
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    FittedText::fit(titleFont(), text(), width()).draw(painter, rect(), Qt::AlignCenter, titleColor());
}

}  // namespace vantle
