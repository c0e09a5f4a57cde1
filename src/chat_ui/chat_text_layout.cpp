/*
 * Lays out a text as a row of stacked pieces, so that a long text never goes through the layout
 * engine in one go. update keeps the leading pieces whose characters and width are unchanged and
 * has layOutFrom build the rest, each piece starting where the last kept line of the one before
 * ended. Drawing and hit testing then find the pieces they need by binary search over their tops
 * or starts, which works because pieces are stored in text order. estimatedSize stands apart: it
 * touches no pieces and only counts characters.
 */
#include "chat_ui/chat_text_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace vantle {
namespace {

// Length of the common beginning. Bounding the scan by the shorter string keeps it from reading
// past the end of the other.
qsizetype sharedLength(const QString& a, const QString& b) {
    const qsizetype length = std::min(a.size(), b.size());
    const auto [at, unused] = std::mismatch(a.cbegin(), a.cbegin() + length, b.cbegin());
    return at - a.cbegin();
}

}  // namespace

ChatTextLayout::ChatTextLayout(const QFont& font, double lineSpacing) : m_font(font), m_lineSpacing(lineSpacing) {}

ChatTextLayout::~ChatTextLayout() = default;

QSizeF ChatTextLayout::estimatedSize(const QString& text, const QFont& font, double lineSpacing, double width) {
    const QFontMetricsF metrics(font);
    // The text's own characters give its width per character: a font's stated
    // average is far off for some fonts and for every script but one.
    constexpr qsizetype kSampled = 256;
    QString sample = text.left(kSampled);
    sample.replace(u'\n', u' ');
    const double sampled = sample.isEmpty() ? 0 : metrics.horizontalAdvance(sample) / double(sample.size());
    const double average = sampled > 0 ? sampled : metrics.averageCharWidth();
    // With width 300 and an average of 7 this is 42 characters. The minimum of 1 keeps the loop
    // below moving when the width is less than one character.
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(std::floor(width / average)));
    // Lines break between words, as the layout breaks them; a word longer
    // than a line breaks anywhere.
    qsizetype lines = 1;
    qsizetype used = 0;
    qsizetype widestLine = 0;
    // Runs once more at text.size() so that the last line is closed like the others; an empty text
    // therefore counts as one line.
    for (qsizetype at = 0; at <= text.size();) {
        if (at == text.size() || text[at] == u'\n') {
            widestLine = std::max(widestLine, used);
            if (at == text.size()) break;
            ++lines;
            used = 0;
            ++at;
            continue;
        }
        qsizetype word = at;
        while (word < text.size() && text[word] != u' ' && text[word] != u'\n') ++word;
        if (word < text.size() && text[word] == u' ') ++word;
        for (qsizetype length = word - at; length > 0;) {
            // With 10 characters per line and 7 used, a word of 5 moves to a new line. A word of
            // 25 on an empty line takes 10, 10 and 5, which makes three lines. A full line always
            // wraps here, so the amount taken below is never zero.
            if (used > 0 && used + length > perLine) {
                widestLine = std::max(widestLine, used);
                ++lines;
                used = 0;
            }
            const qsizetype taken = std::min(length, perLine - used);
            used += taken;
            length -= taken;
        }
        at = word;
    }
    const double widest = std::min(width, double(widestLine) * average);
    // A laid-out line is a whole number of pixels high.
    const double lineHeight = std::ceil(metrics.height());
    return {std::ceil(widest), std::ceil(double(lines) * lineHeight + double(lines - 1) * lineSpacing)};
}

int ChatTextLayout::update(const QString& text, double width) {
    size_t kept = 0;
    if (width == m_width && !m_pieces.empty()) {
        // Mostly the same shared string: nothing to read.
        if (text.size() == m_text.size() && (text.constData() == m_text.constData() || text == m_text)) return 0;
        // A piece stays while the characters it was laid out from stay.
        const qsizetype shared = sharedLength(m_text, text);
        // The whole window has to be unchanged, including characters past the piece's length,
        // since those decided where its last line broke. The final piece is never complete, so
        // added text always lays it out again.
        while (kept < m_pieces.size() && m_pieces[kept].complete &&
               m_pieces[kept].start + m_pieces[kept].layout->text().size() <= shared) {
            ++kept;
        }
    }
    m_text = text;
    m_width = width;
    m_pieces.resize(kept);
    const Piece* previous = kept > 0 ? &m_pieces.back() : nullptr;
    // Only plain values are handed over: layOutFrom adds to m_pieces, which can move the piece
    // that previous points to.
    layOutFrom(previous ? previous->start + previous->length : 0,
               previous ? previous->top + previous->height + m_lineSpacing : 0);
    return int(m_pieces.size() - kept);
}

void ChatTextLayout::layOutFrom(int start, double top) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The body runs at least once, so an empty text still gets a piece and with it the height of a
    // line.
    do {
        int end = int(std::min<qsizetype>(m_text.size(), qsizetype(start) + kPieceLength));
        // Keeps a surrogate pair together by leaving both halves to the next piece.
        if (end < m_text.size() && m_text[end - 1].isHighSurrogate()) --end;
        // A line break in a layout is the line separator; same length, so
        // positions still index the text.
        QString window = m_text.mid(start, end - start);
        window.replace(QLatin1Char('\n'), QChar::LineSeparator);
        Piece piece;
        piece.start = start;
        piece.top = top;
        piece.complete = end < m_text.size();
        piece.layout = std::make_unique<QTextLayout>(window, m_font);
        piece.layout->setTextOption(option);
        piece.layout->setCacheEnabled(false);
        double y = 0;
        piece.layout->beginLayout();
        for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
            line.setLineWidth(m_width);
            if (line.lineNumber() > 0) y += m_lineSpacing;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        piece.layout->endLayout();
        // The window's last line may go on past it: the next piece starts there.
        piece.lineCount = piece.layout->lineCount();
        piece.length = int(window.size());
        // If a window of 1024 characters breaks into lines of 100, the last line starts at 1000:
        // the length becomes 1000 and the next piece starts there. A window that is one single
        // line is kept whole, because dropping it would leave a length of 0 and the loop would
        // never advance.
        if (piece.complete && piece.lineCount > 1) {
            --piece.lineCount;
            piece.length = piece.layout->lineAt(piece.lineCount).textStart();
        }
        for (int i = 0; i < piece.lineCount; ++i) {
            const QTextLine line = piece.layout->lineAt(i);
            piece.widest = std::max(piece.widest, line.naturalTextWidth());
            piece.height = line.y() + line.height();
        }
        start += piece.length;
        // The same gap as between two lines, so the seam between pieces cannot be seen.
        top += piece.height + m_lineSpacing;
        m_pieces.push_back(std::move(piece));
    } while (start < m_text.size());
}

QSizeF ChatTextLayout::size() const {
    if (m_pieces.empty()) return {};
    double widest = 0;
    for (const Piece& piece : m_pieces) widest = std::max(widest, piece.widest);
    return {std::ceil(widest), std::ceil(m_pieces.back().top + m_pieces.back().height)};
}

int ChatTextLayout::pieceAt(double y) const {
    // The gap under a piece counts as part of it, and a point below the text falls to the last
    // piece.
    const auto found = std::partition_point(m_pieces.begin(), m_pieces.end(), [this, y](const Piece& piece) {
        return piece.top + piece.height + m_lineSpacing <= y;
    });
    return int(std::min(found - m_pieces.begin(), std::ptrdiff_t(m_pieces.size()) - 1));
}

void ChatTextLayout::draw(QPainter& painter, const QPointF& origin, const QRectF& exposed, int selectionStart,
                          int selectionEnd, const QColor& highlight) const {
    for (int i = pieceAt(exposed.top() - origin.y()); i < pieceCount(); ++i) {
        const Piece& piece = m_pieces[size_t(i)];
        const double top = origin.y() + piece.top;
        if (top > exposed.bottom()) break;
        // Lines outside the clip's height are not drawn: neither those out of
        // view nor the line the next piece draws.
        const double clipTop = std::max(exposed.top(), top);
        const double clipBottom = std::min(exposed.bottom(), top + piece.height);
        if (clipBottom < clipTop) continue;
        QList<QTextLayout::FormatRange> selections;
        // The selection is cut to this piece and made relative to it. For a piece at 1000 with
        // length 990, a selection of 1980 to 2010 gives start 980 and length 10; the next piece
        // highlights the other 20.
        const int from = std::max(selectionStart, piece.start);
        const int to = std::min(selectionEnd, piece.start + piece.length);
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = from - piece.start;
            range.length = to - from;
            range.format.setBackground(highlight);
            selections.append(range);
        }
        piece.layout->draw(&painter, QPointF(origin.x(), top), selections,
                           QRectF(exposed.left(), clipTop, std::max(1.0, exposed.width()), clipBottom - clipTop));
    }
}

int ChatTextLayout::positionAt(const QPointF& point) const {
    if (m_pieces.empty() || point.y() < 0) return 0;
    const Piece& piece = m_pieces[size_t(pieceAt(point.y()))];
    const double y = point.y() - piece.top;
    for (int i = 0; i < piece.lineCount; ++i) {
        const QTextLine line = piece.layout->lineAt(i);
        // A point in the gap between lines belongs to the line above, and the last line takes
        // whatever lies below it.
        if (y < line.y() + line.height() + m_lineSpacing || i == piece.lineCount - 1) {
            return piece.start + std::min(line.xToCursor(point.x()), piece.length);
        }
    }
    return piece.start;
}

std::pair<int, int> ChatTextLayout::wordAt(int position) const {
    if (m_pieces.empty()) return {0, 0};
    // A position on the seam between two pieces belongs to the later one; the end of the text
    // falls back to the last piece.
    const auto found = std::partition_point(m_pieces.begin(), m_pieces.end(), [position](const Piece& piece) {
        return piece.start + piece.length <= position;
    });
    const Piece& piece = found == m_pieces.end() ? m_pieces.back() : *found;
    const QTextLayout& layout = *piece.layout;
    const int at = std::clamp(position - piece.start, 0, piece.length);
    // Stepping back from one past the position finds the start of the word even when the position
    // is that start. In "one two", position 4 gives 4, where stepping back from 4 itself would
    // give 0.
    const int start = layout.previousCursorPosition(std::min(at + 1, piece.length), QTextLayout::SkipWords);
    // The layout may hold characters past the piece's length, so the end is held to what the piece
    // owns.
    const int end = std::min(layout.nextCursorPosition(start, QTextLayout::SkipWords), piece.length);
    return {piece.start + start, piece.start + end};
}

}  // namespace vantle
