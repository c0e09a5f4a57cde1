/*
 * Draws a button as a title centred in a thin capsule, sized from the title and the current
 * metrics. The size hint and the painting take the same font and padding, so at its hinted size
 * the title has the width it asked for. The colours are worked out at each paint from the enabled
 * state and the tint.
 */
#include "ui_kit/minimal_button.h"

#include "ui_kit/capsule_bar.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {

MinimalButton::Padding MinimalButton::paddingFor(bool compact) { return compact ? Padding{10, 5} : Padding{12, 6}; }

MinimalButton::MinimalButton(const QString& title, std::function<void()> action, const QColor& tint, bool disabled,
                             QWidget* parent)
    : PressableView(parent), m_tint(tint) {
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction(std::move(action));
    setDisabled(disabled);
}

void MinimalButton::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

// Resolved at each call rather than stored, so a button without a valid tint takes up a changed
// accent at its next paint.
QColor MinimalButton::tint() const { return m_tint.isValid() ? m_tint : ViewTheme::accent(); }

QColor MinimalButton::titleColor() const { return isEnabled() ? tint() : ViewTheme::secondaryText(this); }

QColor MinimalButton::outlineColor() const {
    return isEnabled() ? ViewTheme::withOpacity(tint(), 0.5) : ViewTheme::withOpacity(ViewTheme::stroke(), 0.4);
}

QFont MinimalButton::titleFont() const { return UIMetrics::of(this).font(FontRole::body, QFont::Medium); }

QSize MinimalButton::sizeHint() const {
    const Padding padding = paddingFor(UIMetrics::of(this).compact);
    const QFont font = titleFont();
    // Rounded up so the title loses no fraction of its width: in the compact padding a title 40.3
    // wide gives 40.3 + 2 * 10 = 60.3, so 61.
    return {int(std::ceil(FittedText::advance(font, text()) + 2 * padding.horizontal)),
            int(std::ceil(QFontMetricsF(font).height() + 2 * padding.vertical))};
}

void MinimalButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPen outline(outlineColor(), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(outline);
    // The inset is half the 0.5 pen width: a stroke is centred on its path, so without it the
    // outer half would fall outside the widget and be clipped.
    painter.drawPath(CapsuleBar::capsule(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25)));
    const Padding padding = paddingFor(UIMetrics::of(this).compact);
    const QRectF content = QRectF(rect()).adjusted(padding.horizontal, 0, -padding.horizontal, 0);
    FittedText::fit(titleFont(), text(), content.width()).draw(painter, content, Qt::AlignCenter, titleColor());
}

}  // namespace vantle
