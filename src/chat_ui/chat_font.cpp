/*
 * Scales the application font's own point size by the ratio of `size` to the metrics' default
 * base.
 */
#include "chat_ui/chat_font.h"

#include "ui_kit/ui_metrics.h"

#include <QApplication>

namespace vantle {

QFont ChatFont::of(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * size / UIMetrics{}.base);
    font.setWeight(weight);
    return font;
}

}  // namespace vantle
