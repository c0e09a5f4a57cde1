#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPointF;
class QRectF;
class QTextLayout;

namespace vantle {

// A message's text laid out in pieces of a bounded length, each ending where
// a line of the whole text ends, so the pieces read as one text: a run
// without break opportunities costs what any other text costs, and text
// added at the end lays out only the last piece again. Positions index the
// text; coordinates are the text's own, its top left at 0, 0.
class ChatTextLayout {
public:
    // At most this many characters are laid out at once.
    static constexpr int kPieceLength = 1024;

    ChatTextLayout(const QFont& font, double lineSpacing);
    ~ChatTextLayout();
    ChatTextLayout(const ChatTextLayout&) = delete;
    ChatTextLayout& operator=(const ChatTextLayout&) = delete;

    // About the size `text` takes at `width`, without laying it out: each of
    // its lines wraps as if its characters were of the font's average width.
    // Exact for lines that do not wrap.
    static QSizeF estimatedSize(const QString& text, const QFont& font, double lineSpacing, double width);

    // Lays out what `text` at `width` does not share with the layout as it
    // is; returns how many pieces that took (none: nothing changed).
    int update(const QString& text, double width);

    const QString& text() const { return m_text; }
    double width() const { return m_width; }
    // The widest line and the height of all of them.
    QSizeF size() const;
    int pieceCount() const { return int(m_pieces.size()); }

    // Draws the lines that meet `exposed` with `origin` as the text's top
    // left, the characters [selectionStart, selectionEnd) on `highlight`.
    void draw(QPainter& painter, const QPointF& origin, const QRectF& exposed, int selectionStart, int selectionEnd,
              const QColor& highlight) const;
    // The position nearest to a point.
    int positionAt(const QPointF& point) const;
    // The word at a position, as [start, end).
    std::pair<int, int> wordAt(int position) const;

private:
    struct Piece {
        int start = 0;
        // Characters laid out; those past `length` belong to the next piece.
        int length = 0;
        bool complete = false;
        int lineCount = 0;
        double top = 0;
        double height = 0;
        double widest = 0;
        std::unique_ptr<QTextLayout> layout;
    };

    void layOutFrom(int start, double top);
    int pieceAt(double y) const;

    QFont m_font;
    double m_lineSpacing;
    QString m_text;
    double m_width = -1;
    std::vector<Piece> m_pieces;
};

}  // namespace vantle
