/*
 * Draws a word on a capsule and sizes the widget from the same font, so the two agree when the
 * metrics around it change the text size.
 */
#include "ui_kit/capsule_badge.h"

#include "ui_kit/capsule_bar.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <cmath>

namespace vantle {

CapsuleBadge::CapsuleBadge(const QString& text, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_text(text), m_fill(fill) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    ViewTheme::follow(this);
}

QFont CapsuleBadge::textFont() const { return UIMetrics::of(this).font(FontRole::micro, QFont::Bold); }

QSize CapsuleBadge::sizeHint() const {
    const QFont font = textFont();
    // Rounded up so that the word keeps its full padding: an advance of 20.3 gives 32.3 and so 33.
    return {int(std::ceil(FittedText::advance(font, m_text) + 2 * kHorizontalPadding)),
            int(std::ceil(FittedText::lineHeight(font) + 2 * kVerticalPadding))};
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawPath(CapsuleBar::capsule(QRectF(rect())));
    p.setFont(textFont());
    // Text is drawn with the pen, which was switched off above to leave the capsule without an
    // outline.
    p.setPen(Qt::white);
    p.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

}  // namespace vantle
