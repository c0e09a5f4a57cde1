#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

#include <deque>
#include <vector>

class QPainter;

namespace vantle::platform {

// The status strip's text, laid out word by word on one baseline. A new text
// lays out only the words not seen lately, and tells the span where it differs
// from the last one: a new reading mostly changes one word, which is then all
// the strip repaints. Main thread only.
class StatusStripText {
public:
    // Lays out `text` in `font`; words laid out lately are taken over.
    void setText(const QString& text, const QFont& font);
    const QString& text() const { return m_text; }

    qreal width() const { return m_width; }
    qreal height() const { return m_ascent + m_descent; }

    // Where the text differs from the one before the last setText, from the
    // text's left edge: every word that is not the same word at the same place,
    // at its old and its new place. Empty (left == right) when nothing differs.
    qreal changedLeft() const { return m_changedLeft; }
    qreal changedRight() const { return m_changedRight; }

    // Draws the words that reach into [left, right) of the text, `origin` being
    // the top left of the text, with the painter's pen.
    void draw(QPainter& painter, QPointF origin, qreal left, qreal right) const;

private:
    struct Word {
        QString text;
        QList<QGlyphRun> runs;
        qreal x = 0;
        qreal width = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };
    Word laidOut(QStringView word);
    Word layOut(const QString& word) const;
    void noteChanges(const std::vector<Word>& previous);
    qreal overhang() const;

    QString m_text;
    QFont m_font;
    bool m_hasFont = false;
    qreal m_spaceAdvance = 0;
    qreal m_fontAscent = 0;
    qreal m_fontDescent = 0;
    std::vector<Word> m_words;
    std::deque<Word> m_kept;
    qreal m_width = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    qreal m_changedLeft = 0;
    qreal m_changedRight = 0;
};

}  // namespace vantle::platform
