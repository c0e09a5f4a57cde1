/*
 * Compares ChatTextLayout, which splits a text into pieces and lays them out separately, with a
 * plain QTextLayout over the whole text. WholeLayout supplies the reference size and drawn() turns
 * both into images, so splitting must not move a line or a pixel. Other tests use the count
 * returned by update() to bound how much is laid out again, and check that positions, words and
 * selections index the full text and not a piece. Both sides have to share the same font, spacing
 * and width, or the comparisons mean nothing.
 */
#include "chat_ui/chat_text_layout.h"

#include "chat_ui/chat_font.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Layout = ChatTextLayout;
constexpr double kSpacing = 4;
constexpr double kWidth = 320;

QFont font() { return ChatFont::of(13.5); }

// Sentences with line breaks: many lines, many pieces.
QString prose(int length) {
    // Every seventh sentence ends in a line break, the others in a space. The running number makes
    // each sentence unique, so a test can search for one. The final cut gives exactly the asked
    // length and may fall inside a word.
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QStringLiteral("Sentence %1 of a long reply, with words to wrap.").arg(i);
        text += i % 7 == 6 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    text.truncate(length);
    return text;
}

QImage drawn(const std::function<void(QPainter&)>& draw, const QSizeF& size) {
    // The margin of two pixels leaves room for rounding. Images compare equal only if their sizes
    // match, so callers pass the same size for both sides.
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

// The whole text as one layout, as the transcript once laid it out.
struct WholeLayout {
    QTextLayout layout;
    QSizeF size;
    // QTextLayout breaks lines at a LineSeparator, not at '\n'. The swap is one character for one,
    // so positions stay the same, and it edits only the by-value copy.
    WholeLayout(QString text, double width) : layout(text.replace('\n', QChar::LineSeparator), font()) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        double y = 0;
        double widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The spacing goes between lines, not before the first or after the last: three lines
            // of height 16 make 3 * 16 + 2 * 4 = 56.
            if (line.lineNumber() > 0) y += kSpacing;
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        size = QSizeF(std::ceil(widest), std::ceil(y));
    }
};

TEST(ChatTextLayout, PiecesReadAsTheWholeTextWould) {
    for (const QString& text : {prose(6000), QString(3000, 'x') + " tail", QString("short"), QString()}) {
        SCOPED_TRACE(text.size());
        Layout pieces(font(), kSpacing);
        pieces.update(text, kWidth);
        EXPECT_GE(pieces.pieceCount(), text.size() / Layout::kPieceLength);
        const WholeLayout whole(text, kWidth);
        // Fatal on a mismatch, because both images below are drawn at the size of the whole
        // layout.
        ASSERT_EQ(pieces.size(), whole.size);
        const QRectF all(QPointF(0, 0), whole.size);
        const QImage expected = drawn([&](QPainter& p) { whole.layout.draw(&p, QPointF(0, 0)); }, whole.size);
        const QImage actual = drawn([&](QPainter& p) { pieces.draw(p, QPointF(0, 0), all, 0, 0, Qt::yellow); },
                                    whole.size);
        EXPECT_EQ(actual, expected);
    }
}

// Rows out of view stand at this estimate: exact for lines that do not wrap,
// near for prose, so what comes into view moves little.
TEST(ChatTextLayout, TheEstimatedSizeIsNearTheLaidOutOne) {
    const struct {
        QString text;
        double tolerance;
    } cases[] = {
        {QStringLiteral("a\n").repeated(700) + "a", 0},
        {QStringLiteral("One line.\n\nAnother after an empty one."), 0},
        {prose(6000), 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        Layout layout(font(), kSpacing);
        layout.update(c.text, kWidth);
        const QSizeF estimated = Layout::estimatedSize(c.text, font(), kSpacing, kWidth);
        // The extra 1 allows a pixel of rounding even where the tolerance is 0. For prose laid out
        // 1000 high, the estimate may be off by 51.
        EXPECT_NEAR(estimated.height(), layout.size().height(), c.tolerance * layout.size().height() + 1);
        EXPECT_LE(estimated.width(), kWidth);
    }
}

TEST(ChatTextLayout, TextAddedAtTheEndLaysOutOnlyTheLastPieceAgain) {
    Layout layout(font(), kSpacing);
    const QString first = prose(20'000);
    // update() returns how many pieces it laid out, which on a fresh layout is all of them.
    const int pieces = layout.update(first, kWidth);
    ASSERT_GT(pieces, 10);
    EXPECT_EQ(layout.pieceCount(), pieces);
    EXPECT_EQ(layout.update(first, kWidth), 0) << "nothing changed";
    EXPECT_EQ(layout.update(QString(first), kWidth), 0) << "an equal text, not shared";

    // Grows a word at a time, as a reply streams: a piece or two each time.
    QString text = first;
    int laidOut = 0;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("more%1 ").arg(i);
        const int now = layout.update(text, kWidth);
        EXPECT_LE(now, 2);
        laidOut += now;
    }
    // Strictly below the limit, so at least one step must have managed with fewer than two pieces.
    EXPECT_LT(laidOut, 300 * 2);
    EXPECT_EQ(layout.size(), WholeLayout(text, kWidth).size);

    // A change in the middle lays out from its piece on; a new width, all of it.
    const int before = layout.pieceCount();
    text[text.size() / 2] = 'Q';
    const int fromMiddle = layout.update(text, kWidth);
    // The replaced letter keeps the length, so the pieces before the middle can stay. With 20
    // pieces, between 9 and 12 may be laid out again.
    EXPECT_GE(fromMiddle, before / 2 - 1);
    EXPECT_LE(fromMiddle, before / 2 + 2);
    EXPECT_EQ(layout.update(text, kWidth + 40), layout.pieceCount());
    EXPECT_EQ(layout.size(), WholeLayout(text, kWidth + 40).size);
}

TEST(ChatTextLayout, AnUnbrokenRunIsLaidOutInBoundedPieces) {
    Layout layout(font(), kSpacing);
    const QString run(1 << 20, 'x');
    const int pieces = layout.update(run, kWidth);
    EXPECT_GE(pieces, run.size() / Layout::kPieceLength);
    // Together the two bounds keep the average piece between half of kPieceLength and all of it,
    // even with no space to break at.
    EXPECT_LE(pieces, 2 * run.size() / Layout::kPieceLength);
    EXPECT_LE(layout.size().width(), kWidth);
    // Surrogate pairs are never cut between pieces.
    const QString faces = QString::fromUcs4(U"\U0001F600").repeated(5000);
    layout.update(faces, kWidth);
    const QImage image = drawn(
        [&](QPainter& p) { layout.draw(p, QPointF(0, 0), QRectF(QPointF(0, 0), layout.size()), 0, 0, Qt::yellow); },
        layout.size());
    EXPECT_FALSE(image.isNull());
    // Each face takes two UTF-16 units, so odd positions such as 1 and the last one point at a low
    // surrogate. The word found there must still begin on the high half.
    for (int position : {0, 1, Layout::kPieceLength - 1, Layout::kPieceLength, int(faces.size()) - 1}) {
        EXPECT_FALSE(faces[layout.wordAt(position).first].isLowSurrogate()) << position;
    }
}

TEST(ChatTextLayout, PositionsIndexTheWholeTextAcrossPieces) {
    Layout layout(font(), kSpacing);
    const QString text = prose(8000);
    layout.update(text, kWidth);
    ASSERT_GT(layout.pieceCount(), 3);
    // Points outside the text are clamped: above it to 0, past the lower right corner to the end,
    // one beyond the last character.
    EXPECT_EQ(layout.positionAt(QPointF(0, -5)), 0);
    EXPECT_EQ(layout.positionAt(QPointF(kWidth + 50, layout.size().height() + 50)), text.size());
    // Going down the text, positions only grow, and every line is reached.
    int previous = 0;
    int lines = 0;
    for (double y = 1; y < layout.size().height(); y += 4) {
        const int at = layout.positionAt(QPointF(0, y));
        EXPECT_GE(at, previous) << y;
        // Adds 1 when the step reached a new line. The first line, at position 0, is not counted.
        lines += at > previous;
        previous = at;
    }
    EXPECT_GT(lines, layout.pieceCount() * 3);
    // A word far down is found whole.
    const int word = int(text.indexOf("Sentence 100 "));
    // Also catches a failed search, which would give -1. Being past three piece lengths shows that
    // the position needs an offset from the pieces before it.
    ASSERT_GT(word, Layout::kPieceLength * 3);
    const auto [start, end] = layout.wordAt(word + 2);
    // The offset of 2 lands inside "Sentence". Trimming accepts a range that takes in the space
    // after the word.
    EXPECT_EQ(text.mid(start, end - start).trimmed(), "Sentence");
}

TEST(ChatTextLayout, ASelectionAcrossPiecesIsHighlightedThroughout) {
    Layout layout(font(), kSpacing);
    const QString text = prose(4000);
    layout.update(text, kWidth);
    const QRectF all(QPointF(0, 0), layout.size());
    const QImage image = drawn(
        [&](QPainter& p) { layout.draw(p, QPointF(0, 0), all, 0, int(text.size()), Qt::yellow); }, all.size());
    // No stretch of lines goes without the highlight; without a selection, none.
    const auto highlightedRows = [](const QImage& picture) {
        QList<int> rows;
        for (int y = 0; y < picture.height(); ++y) {
            // Lines start at the left edge, so the first 12 columns are enough to tell whether a
            // row is highlighted.
            for (int x = 0; x < 12; ++x) {
                if (picture.pixelColor(x, y) == QColor(Qt::yellow)) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    };
    const QList<int> rows = highlightedRows(image);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(rows.first(), 10);
    EXPECT_GT(rows.last(), image.height() - 10);
    // The limit lets the gap between lines pass, but a piece left without highlight is several
    // lines tall and would exceed it.
    for (int i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i] - rows[i - 1], 12) << "no highlight below " << rows[i - 1];
    const QImage plain = drawn([&](QPainter& p) { layout.draw(p, QPointF(0, 0), all, 0, 0, Qt::yellow); }, all.size());
    EXPECT_TRUE(highlightedRows(plain).isEmpty());
}

}  // namespace
}  // namespace vantle
