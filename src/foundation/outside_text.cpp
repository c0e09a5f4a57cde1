#include "foundation/outside_text.h"

#include <QTextBoundaryFinder>

namespace vantle {

namespace {

const QChar kEllipsis(0x2026);

// Where the text may end within its first `limit` units: a grapheme boundary,
// else at least not between the halves of a surrogate pair.
qsizetype endWithin(const QString& text, qsizetype limit) {
    // One unit past the limit tells whether a cluster goes on across it.
    const QString head = text.left(limit + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(limit);
    if (finder.isAtBoundary()) return limit;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0) return previous;
    // One endless cluster (stacked marks): any point but inside a pair.
    return head.at(limit).isLowSurrogate() ? limit - 1 : limit;
}

}  // namespace

QString OutsideText::cut(const QString& text, qsizetype maxChars, qsizetype maxLines) {
    qsizetype end = std::min(text.size(), maxChars);
    qsizetype lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.at(i) == u'\n' && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    if (end == text.size()) return text;
    // Room for the ellipsis.
    if (end == maxChars) end = endWithin(text, std::max<qsizetype>(maxChars - 1, 0));
    QString shown = text.left(end);
    while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
    return shown + kEllipsis;
}

}  // namespace vantle
