/*
 * Pins down how OutsideText::cut() shortens text to a number of characters and lines. Text within
 * both limits comes back unchanged; longer text ends in an ellipsis that counts towards the
 * length. Lengths are in UTF-16 units, yet the cut respects whole characters where it can.
 */
#include "foundation/outside_text.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

TEST(OutsideText, ShortTextsStayWhole) {
    for (const QString& text : {QString(), QStringLiteral("HTTP 500"), QString(OutsideText::kMaxChars, u'P'),
                                QStringLiteral("one\ntwo\nthree")}) {
        EXPECT_EQ(OutsideText::cut(text), text);
    }
}

TEST(OutsideText, LongTextsEndInAnEllipsisWithinTheirLength) {
    const QString flood(12 * 1024 * 1024, u'P');
    const QString cut = OutsideText::cut(flood);
    EXPECT_EQ(cut, QString(OutsideText::kMaxChars - 1, u'P') + kEllipsis);

    // The text is six units over the limit. Cutting at kMaxChars - 1 would leave three spaces at
    // the end, and these go before the ellipsis is added.
    const QString spaced = QString(OutsideText::kMaxChars - 4, u'a') + QStringLiteral("      tail");
    EXPECT_EQ(OutsideText::cut(spaced), QString(OutsideText::kMaxChars - 4, u'a') + kEllipsis);
}

TEST(OutsideText, CutsWhereACharacterEnds) {
    // Ten units leave nine for text and one for the ellipsis. Four emoji take eight units and a
    // fifth would need ten, so that result is nine long in all.
    const qsizetype max = 10;
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        // A pair whose halves would fall on both sides of the cut goes whole.
        {"surrogate pair", QString(8, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("bbbb"),
         QString(8, u'a') + kEllipsis},
        {"pair before the cut", QString(7, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("bbbb"),
         QString(7, u'a') + QStringLiteral("\U0001F600") + kEllipsis},
        // A letter keeps its accent.
        {"combining mark", QString(8, u'a') + QStringLiteral("e\u0301") + QStringLiteral("bbbb"),
         QString(8, u'a') + kEllipsis},
        // One endless cluster still ends within its length, never inside a pair.
        {"stacked marks", QStringLiteral("a") + QString(40, QChar(0x0301)),
         QStringLiteral("a") + QString(8, QChar(0x0301)) + kEllipsis},
        {"pairs all the way", QStringLiteral("\U0001F600").repeated(20),
         QStringLiteral("\U0001F600").repeated(4) + kEllipsis},
    };
    for (const auto& c : cases) {
        const QString cut = OutsideText::cut(c.text, max);
        EXPECT_EQ(cut, c.expected) << c.name;
        EXPECT_LE(cut.size(), max) << c.name;
    }
}

TEST(OutsideText, KeepsAFewLines) {
    QStringList lines;
    for (int i = 0; i < 40; ++i) lines << QString::number(i);
    const QString cut = OutsideText::cut(lines.join(u'\n'));
    // The ellipsis directly follows the last kept line, with no line break between them.
    EXPECT_EQ(cut, lines.mid(0, OutsideText::kMaxLines).join(u'\n') + kEllipsis);
}

}  // namespace
}  // namespace vantle
