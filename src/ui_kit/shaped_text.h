#pragma once

#include <QPointF>

class QFont;
class QPainter;
class QString;

namespace vantle {

// Lines of text as the views draw them on every animation frame: the same few
// texts in the same few fonts. Shaping a text and looking up a font's metrics
// cost more than drawing it, so both are kept. Main thread only.
class ShapedText {
public:
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double height = 0;
    };

    ShapedText() = delete;

    static Metrics metrics(const QFont& font);
    // Draws one line in the painter's font, pen and opacity, its baseline starting at `origin`.
    static void draw(QPainter& painter, QPointF origin, const QString& text);
};

}  // namespace vantle
