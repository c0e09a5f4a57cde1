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

void PlainTextButton::setStyle(QFont::Weight weight, const QColor& color) {
    if (weight == m_weight && color == m_color) return;
    m_weight = weight;
    m_color = color;
    updateGeometry();
    update();
}

QColor PlainTextButton::titleColor() const {
    // Disabled, every plain button reads as secondary.
    return m_color.isValid() && isEnabled() ? m_color : ViewTheme::secondaryText(this);
}

QFont PlainTextButton::titleFont() const { return UIMetrics::of(this).font(m_role, m_weight); }

QSize PlainTextButton::sizeHint() const {
    const QFont font = titleFont();
    return {int(std::ceil(FittedText::advance(font, text()))), int(FittedText::lineHeight(font))};
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    FittedText::fit(titleFont(), text(), width())
        .draw(painter, rect(), Qt::AlignCenter, titleColor());
}

}  // namespace vantle
