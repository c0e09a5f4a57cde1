/*
 * Paints a pill with a leaf and a short text, in a full and a compact form. The style for the
 * current form feeds the size hint, the leaf's place and the text's place alike, so these agree
 * with each other. Nothing is cached: style and font are looked up again at each use, and a change
 * of form only needs a new layout and a repaint.
 */
#include "ui_kit/low_power_mode_badge.h"

#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {

LowPowerModeBadge::Style LowPowerModeBadge::styleFor(bool compact) {
    if (compact) return {QStringLiteral("LP"), 3, 9, 6, 3};
    return {QStringLiteral("Low Power"), 4, 10, 8, 4};
}

QColor LowPowerModeBadge::badgeGreen() { return QColor::fromRgbF(0.55f, 0.88f, 0.42f); }

QString LowPowerModeBadge::toolTipText() {
    return QStringLiteral("Power Saver is on — CPU clocks and background work may be reduced.");
}

QPainterPath LowPowerModeBadge::leaf(const QRectF& square) {
    // Maps shares of the square to points, so the leaf scales with it: in a square 8 wide at the
    // origin, (0.5, 0.25) lands on (4, 2).
    const auto at = [&](double x, double y) {
        return QPointF(square.left() + x * square.width(), square.top() + y * square.height());
    };
    QPainterPath path;
    // A blade from the lower left to its tip at the upper right, and a short stem.
    path.moveTo(at(0.18, 0.82));
    path.cubicTo(at(0.02, 0.42), at(0.35, 0.08), at(0.96, 0.06));
    path.cubicTo(at(0.94, 0.62), at(0.62, 0.98), at(0.18, 0.82));
    path.closeSubpath();
    QPainterPath stem;
    stem.moveTo(at(0.02, 0.98));
    stem.lineTo(at(0.1, 0.9));
    stem.lineTo(at(0.16, 0.96));
    stem.lineTo(at(0.06, 1.0));
    stem.closeSubpath();
    // United into one outline, as two overlapping subpaths would leave a hole under the odd-even
    // fill that painter paths use by default.
    return path.united(stem);
}

LowPowerModeBadge::LowPowerModeBadge(bool compact, QWidget* parent) : QWidget(parent), m_compact(compact) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(toolTipText());
    ViewTheme::follow(this);
}

void LowPowerModeBadge::setCompact(bool compact) {
    m_compact = compact;
    // The two forms differ in text, font and spacing, so the wanted size changes along with the
    // look.
    updateGeometry();
    update();
}

QFont LowPowerModeBadge::textFont() const {
    return UIMetrics::of(this).font(m_compact ? FontRole::micro : FontRole::caption, QFont::DemiBold);
}

double LowPowerModeBadge::contentHeight() const {
    return std::max(FittedText::lineHeight(textFont()), styleFor(m_compact).symbolSize);
}

QRectF LowPowerModeBadge::symbolRect() const {
    const Style style = styleFor(m_compact);
    // Centred on the widget's actual height, which may differ from the hint.
    return QRectF(style.horizontalPadding, (height() - style.symbolSize) / 2, style.symbolSize, style.symbolSize);
}

QRectF LowPowerModeBadge::textRect() const {
    const Style style = styleFor(m_compact);
    const double left = symbolRect().right() + style.spacing;
    return QRectF(left, style.verticalPadding, FittedText::advance(textFont(), style.text),
                  height() - 2 * style.verticalPadding);
}

QSize LowPowerModeBadge::sizeHint() const {
    const Style style = styleFor(m_compact);
    // The same sum that symbolRect() and textRect() lay out from the left, plus the padding on the
    // right; change them together.
    const double width = 2 * style.horizontalPadding + style.symbolSize + style.spacing +
                         FittedText::advance(textFont(), style.text);
    // Rounded up, since a fraction cut off would leave the text too little room.
    return {int(std::ceil(width)), int(std::ceil(contentHeight() + 2 * style.verticalPadding))};
}

void LowPowerModeBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor green = badgeGreen();
    // Half a point in on each side, so the 1-point border, centred on this outline, stays inside
    // the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capped at half the height, where the ends become half circles: a widget 19 high has a pill
    // of 18 and a radius of at most 9.
    const double radius = std::min(kCornerRadius, pill.height() / 2);
    QPainterPath outline;
    outline.addRoundedRect(pill, radius, radius);
    painter.setClipPath(outline);
    painter.fillPath(outline, ViewTheme::withOpacity(green, 0.14));
    painter.fillPath(leaf(symbolRect()), green);
    FittedText{textFont(), styleFor(m_compact).text}.draw(painter, textRect(), Qt::AlignLeft | Qt::AlignVCenter, green);
    // The clip ends before the border is drawn, or it would cut off the outer half of the stroke.
    painter.setClipping(false);
    painter.setPen(QPen(ViewTheme::withOpacity(green, 0.45), 1));
    painter.drawPath(outline);
}

}  // namespace vantle
