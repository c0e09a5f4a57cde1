/*
 * Keeps two caches, font to metrics and font plus text to laid-out text, so a repeated draw costs
 * lookups instead of shaping. Both are unguarded statics, and drawing also goes through the
 * metrics cache to turn a baseline into a top edge.
 */
#include "ui_kit/shaped_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

namespace vantle {
namespace {

// Enough for every text of a panel and its fonts; past that the set starts over.
constexpr qsizetype kKeptTexts = 512;
constexpr qsizetype kKeptFonts = 64;

}  // namespace

ShapedText::Metrics ShapedText::metrics(const QFont& font) {
    static QHash<QFont, Metrics> kept;
    if (const auto found = kept.constFind(font); found != kept.cend()) return *found;
    if (kept.size() >= kKeptFonts) kept.clear();
    const QFontMetricsF measured(font);
    return *kept.insert(font, {measured.ascent(), measured.descent(), measured.height()});
}

void ShapedText::draw(QPainter& painter, QPointF origin, const QString& text) {
    if (text.isEmpty()) return;
    static QHash<std::pair<QFont, QString>, QStaticText> kept;
    const QFont& font = painter.font();
    const std::pair<QFont, QString> key{font, text};
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= kKeptTexts) kept.clear();
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        found = kept.insert(key, shaped);
    }
    // drawStaticText takes the top left corner, so the ascent comes off the baseline: a baseline
    // at 20 with an ascent of 12 draws from y = 8.
    painter.drawStaticText(QPointF(origin.x(), origin.y() - metrics(font).ascent), *found);
}

}  // namespace vantle
