#include "ui_kit/fitted_text.h"

#include "ui_kit/shaped_text.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {

double FittedText::advance(const QFont& font, const QString& text) {
    // Every paint and every layout pass measures the same few texts again, and
    // shaping a text is most of what a repaint of the Monitor tab costs: keep
    // the recent widths. Views measure on the main thread only.
    static QHash<std::pair<QFont, QString>, double> widths;
    const std::pair<QFont, QString> key{font, text};
    if (const auto found = widths.constFind(key); found != widths.cend()) return *found;
    if (widths.size() >= 1024) widths.clear();
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    widths.insert(key, width);
    return width;
}

double FittedText::lineHeight(const QFont& font) { return std::ceil(ShapedText::metrics(font).height); }

double FittedText::baseline(const QRectF& rect, Qt::Alignment alignment, const QFont& font) {
    const ShapedText::Metrics metrics = ShapedText::metrics(font);
    if (alignment & Qt::AlignTop) return rect.top() + metrics.ascent;
    if (alignment & Qt::AlignBottom) return rect.bottom() - metrics.descent;
    return rect.center().y() + (metrics.ascent - metrics.descent) / 2;
}

double FittedText::leftEdge(const QRectF& rect, Qt::Alignment alignment, double width) {
    if (alignment & Qt::AlignRight) return rect.right() - width;
    if (alignment & Qt::AlignHCenter) return rect.center().x() - width / 2;
    return rect.left();
}

FittedText FittedText::fit(const QFont& font, const QString& text, double width, double minimumScale) {
    const double natural = advance(font, text);
    if (natural <= width) return {font, text};
    QFont shrunk = font;
    const double smallest = font.pointSizeF() * minimumScale;
    // Glyph widths do not follow the point size exactly: measure again and
    // shrink a little further while the text is still too wide.
    double wide = natural;
    for (int step = 0; step < 3 && wide > width && shrunk.pointSizeF() > smallest; ++step) {
        const double ratio = width > 0 && wide > 0 ? width / wide : 0;
        shrunk.setPointSizeF(std::max(smallest, shrunk.pointSizeF() * ratio));
        wide = advance(shrunk, text);
    }
    if (wide <= width) return {shrunk, text};
    return {shrunk, QFontMetricsF(shrunk).elidedText(text, Qt::ElideRight, std::max(0.0, width))};
}

void FittedText::draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QColor& color) const {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    ShapedText::draw(painter, QPointF(leftEdge(rect, alignment, width()), baseline(rect, alignment, font)), text);
    painter.restore();
}

}  // namespace vantle
