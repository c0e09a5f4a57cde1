#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QColor;
class QPainter;

namespace vantle {

// One line of text in a given width: shrunk down to a minimum share of its
// font size first, then cut with an ellipsis.
struct FittedText {
    QFont font;
    QString text;

    static FittedText fit(const QFont& font, const QString& text, double width, double minimumScale = 1);
    // Width of a text in a font, in points.
    static double advance(const QFont& font, const QString& text);
    // Height of one line of a font, in whole points.
    static double lineHeight(const QFont& font);
    // The baseline of one line of `font` in `rect` at a vertical alignment
    // (centred unless top or bottom).
    static double baseline(const QRectF& rect, Qt::Alignment alignment, const QFont& font);
    // The left edge of a line `width` wide in `rect` at a horizontal alignment.
    static double leftEdge(const QRectF& rect, Qt::Alignment alignment, double width);

    double width() const { return advance(font, text); }
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QColor& color) const;
};

}  // namespace vantle
