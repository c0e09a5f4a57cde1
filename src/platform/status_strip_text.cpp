#include "platform/status_strip_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace vantle::platform {

namespace {
// How far a glyph may reach past its advance, as a share of the ascent; never
// more than half a space, so a changed word's span ends before the next word
// in a font with narrow spaces (Noto Sans).
constexpr qreal kOverhangPerAscent = 0.25;
// Readings come back (a load of 3 %, then 4 %, then 3 % again): the words laid
// out lately are kept, the most recently used last.
constexpr std::size_t kKeptWords = 64;
}  // namespace

void StatusStripText::setText(const QString& text, const QFont& font) {
    std::vector<Word> previous = std::move(m_words);
    m_words.clear();
    if (!m_hasFont || font != m_font) {
        // Layouts in another font cannot be taken over.
        m_kept.clear();
        m_font = font;
        m_hasFont = true;
        const QFontMetricsF metrics(font);
        m_spaceAdvance = metrics.horizontalAdvance(QLatin1Char(' '));
        m_fontAscent = metrics.ascent();
        m_fontDescent = metrics.descent();
    }
    m_text = text;
    m_ascent = m_fontAscent;
    m_descent = m_fontDescent;

    qreal x = 0;
    bool first = true;
    for (QStringView part : QStringView(text).split(u' ')) {
        if (!first) x += m_spaceAdvance;
        first = false;
        if (part.isEmpty()) continue;
        Word word = laidOut(part);
        word.x = x;
        x += word.width;
        // A word in a fallback font may stand higher or reach lower.
        m_ascent = std::max(m_ascent, word.ascent);
        m_descent = std::max(m_descent, word.descent);
        m_words.push_back(std::move(word));
    }
    m_width = x;
    noteChanges(previous);
}

StatusStripText::Word StatusStripText::laidOut(QStringView text) {
    const auto kept = std::find_if(m_kept.rbegin(), m_kept.rend(),
                                   [text](const Word& word) { return word.text == text; });
    if (kept != m_kept.rend()) {
        std::rotate(std::prev(kept.base()), kept.base(), m_kept.end());
        return m_kept.back();
    }
    m_kept.push_back(layOut(text.toString()));
    if (m_kept.size() > kKeptWords) m_kept.pop_front();
    return m_kept.back();
}

StatusStripText::Word StatusStripText::layOut(const QString& text) const {
    QTextLayout layout(text, m_font);
    // Shaped once, for the line and for the glyph runs.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout.endLayout();
    return {text, layout.glyphRuns(), 0, line.naturalTextWidth(), line.ascent(), line.descent()};
}

void StatusStripText::noteChanges(const std::vector<Word>& previous) {
    const auto differs = [](const Word& word, const std::vector<Word>& others) {
        return std::none_of(others.begin(), others.end(),
                            [&word](const Word& other) { return other.x == word.x && other.text == word.text; });
    };
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    const auto take = [&left, &right](const Word& word) {
        left = std::min(left, word.x);
        right = std::max(right, word.x + word.width);
    };
    for (const Word& word : m_words) {
        if (differs(word, previous)) take(word);
    }
    for (const Word& word : previous) {
        if (differs(word, m_words)) take(word);
    }
    if (left > right) {
        m_changedLeft = m_changedRight = 0;
        return;
    }
    const qreal overhang = this->overhang();
    m_changedLeft = left - overhang;
    m_changedRight = right + overhang;
}

qreal StatusStripText::overhang() const { return std::min(m_ascent * kOverhangPerAscent, m_spaceAdvance / 2); }

void StatusStripText::draw(QPainter& painter, QPointF origin, qreal left, qreal right) const {
    const qreal overhang = this->overhang();
    for (const Word& word : m_words) {
        if (word.x + word.width + overhang <= left || word.x - overhang >= right) continue;
        // One baseline for all words, as one line of text would have.
        const QPointF at = origin + QPointF(word.x, m_ascent - word.ascent);
        for (const QGlyphRun& run : word.runs) painter.drawGlyphRun(at, run);
    }
}

}  // namespace vantle::platform
