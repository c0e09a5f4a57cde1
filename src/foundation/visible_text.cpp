#include "foundation/visible_text.h"

#include "foundation/outside_text.h"

#include <QList>

namespace vantle {
namespace {

// What hides, moves or breaks the text around it: controls, line and
// paragraph separators, and the marks, embeddings, overrides and isolates of
// bidirectional text. The joiners, the tag characters of subdivision flags and
// the other format characters belong to how a script or an emoji is written.
bool isTurningOrHiding(char32_t c, QChar::Category category) {
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph) {
        return true;
    }
    return c == U'\u200E' || c == U'\u200F' || c == U'\u061C' || (c >= U'\u202A' && c <= U'\u202E') ||
           (c >= U'\u2066' && c <= U'\u2069');
}

// Drawn over or between its neighbours rather than on a place of its own.
bool isStacking(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing || category == QChar::Other_Format;
}

}  // namespace

QString VisibleText::marksLeftOut(int count) { return QStringLiteral("[+%1 marks]").arg(count); }

QString VisibleText::name(const QString& text) {
    // The head alone: its escapes are already longer than what is kept.
    return OutsideText::cut(of(text.left(kNameChars + 1)), kNameChars, 1);
}

QString VisibleText::of(const QString& text, LineBreaks lineBreaks) {
    QString shown;
    shown.reserve(text.size());
    int stacked = 0;
    int leftOut = 0;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool turnsOrHides = isTurningOrHiding(c, category);
        if (!turnsOrHides && isStacking(category)) {
            if (++stacked > kMaximumStackedMarks) {
                ++leftOut;
            } else {
                shown += QStringView(QChar::fromUcs4(c));
            }
            continue;
        }
        if (leftOut > 0) shown += marksLeftOut(leftOut);
        stacked = 0;
        leftOut = 0;
        if (!turnsOrHides || (lineBreaks == LineBreaks::kept && (c == U'\n' || c == U'\t'))) {
            shown += QStringView(QChar::fromUcs4(c));
        } else if (c == U'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == U'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == U'\r') {
            shown += QStringLiteral("\\r");
        } else {
            shown += QStringLiteral("\\u{") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u'}';
        }
    }
    if (leftOut > 0) shown += marksLeftOut(leftOut);
    return shown;
}

}  // namespace vantle
