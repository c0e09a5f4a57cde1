#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

namespace vantle::test {

// A line laid out in one piece as a label draws it, bidirectional reordering
// and all: where a character of it lands tells the order a reader sees.
class LineLayout {
public:
    explicit LineLayout(const QString& text) : m_layout(text, QFont()) {
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_line.setLineWidth(100000);
        m_layout.endLayout();
    }

    // The x of the leading edge of the first occurrence of `piece`; -1 when
    // the line has no such piece.
    double xOf(const QString& piece) const {
        const qsizetype at = m_layout.text().indexOf(piece);
        return at < 0 ? -1 : m_line.cursorToX(int(at));
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

}  // namespace vantle::test
