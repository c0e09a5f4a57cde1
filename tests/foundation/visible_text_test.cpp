#include "foundation/visible_text.h"

#include "foundation/outside_text.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Breaks = VisibleText::LineBreaks;

QString marks(int count) { return QString(count, QChar(0x0301)); }

TEST(VisibleText, TextThatTurnsOrHidesItselfBecomesEscapes) {
    const struct {
        QString text;
        QString oneLine;
        QString lines;
    } cases[] = {
        {"bidi:\u202Eevil.exe", "bidi:\\u{202E}evil.exe", "bidi:\\u{202E}evil.exe"},
        {"\u2066a\u2069\u200Eb\u200F\u061Cc\u202A\u202B\u202C\u202D",
         "\\u{2066}a\\u{2069}\\u{200E}b\\u{200F}\\u{061C}c"
         "\\u{202A}\\u{202B}\\u{202C}\\u{202D}",
         "\\u{2066}a\\u{2069}\\u{200E}b\\u{200F}\\u{061C}c\\u{202A}\\u{202B}\\u{202C}\\u{202D}"},
        {"Re\nport\tx\ry", "Re\\nport\\tx\\ry", "Re\nport\tx\\ry"},
        {"a\u2028b\u2029c", "a\\u{2028}b\\u{2029}c", "a\\u{2028}b\\u{2029}c"},
        {QString(QChar(0)) + "\u0007\u007F", "\\u{0000}\\u{0007}\\u{007F}", "\\u{0000}\\u{0007}\\u{007F}"},
        // C1 controls: the terminal's CSI and the next-line of old mainframes.
        {"a\u009B31mb\u0085c", "a\\u{009B}31mb\\u{0085}c", "a\\u{009B}31mb\\u{0085}c"},
        // What reads as written stays as it is.
        {"Caf\u00E9 e\u0301 \u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u0915\u094D\u0937\u093F",
         "Caf\u00E9 e\u0301 \u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u0915\u094D\u0937\u093F",
         "Caf\u00E9 e\u0301 \u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u0915\u094D\u0937\u093F"},
        {QString::fromUcs4(U"\U0001F600 <b>x</b> &amp;"), QString::fromUcs4(U"\U0001F600 <b>x</b> &amp;"),
         QString::fromUcs4(U"\U0001F600 <b>x</b> &amp;")},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(VisibleText::of(c.text), c.oneLine);
        EXPECT_EQ(VisibleText::of(c.text, Breaks::escaped), c.oneLine);
        EXPECT_EQ(VisibleText::of(c.text, Breaks::kept), c.lines);
    }
}

// Joiners, non-joiners and tag characters are how emoji and some scripts are
// written: escaped, a family read as three people and an escape code.
TEST(VisibleText, FormatCharactersThatBelongToTheTextStayAsWritten) {
    const QString kept[] = {
        QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"),                              // a family
        QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB"),                                              // a technologist
        QString::fromUcs4(U"\U0001F3F3\uFE0F\u200D\U0001F308"),                                        // a rainbow flag
        QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),  // England
        QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),  // Scotland
        "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",   // Persian, a non-joiner mid-word
        "\u0915\u094D\u200D\u0937 \u0915\u094D\u200C\u0937",  // Hindi, a joiner and a non-joiner
        "soft\u00ADhyphen zero\u200Bwidth word\u2060joiner",
    };
    for (const QString& text : kept) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(VisibleText::of(text), text);
        EXPECT_EQ(VisibleText::name(text), text);
    }
}

TEST(VisibleText, MarksStackedPastAFewAreCountedNotDrawn) {
    constexpr int kKept = 8;
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"e" + marks(5000) + "x", "e" + marks(kKept) + VisibleText::marksLeftOut(5000 - kKept) + "x"},
        {"e" + marks(kKept), "e" + marks(kKept)},
        {"e" + marks(kKept + 1), "e" + marks(kKept) + VisibleText::marksLeftOut(1)},
        // Each character has its own stack.
        {"a" + marks(10) + "b" + marks(10),
         "a" + marks(kKept) + VisibleText::marksLeftOut(2) + "b" + marks(kKept) + VisibleText::marksLeftOut(2)},
        // So do invisible characters in a row: they would hide how long the text is.
        {"a" + QString(5000, QChar(0x200B)) + "b",
         "a" + QString(kKept, QChar(0x200B)) + VisibleText::marksLeftOut(5000 - kKept) + "b"},
        // Marks of every kind count, also outside the first plane.
        {"o" + QString(6, QChar(0x0903)) + QString(3, QChar(0x20DD)) + QString::fromUcs4(U"\U0001D167\U0001D167"),
         "o" + QString(6, QChar(0x0903)) + QString(2, QChar(0x20DD)) + VisibleText::marksLeftOut(3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText::of(c.text, Breaks::kept), c.shown);
        EXPECT_EQ(VisibleText::of(c.text, Breaks::escaped), c.shown);
    }
    EXPECT_EQ(VisibleText::marksLeftOut(4992), "[+4992 marks]");
}

// A name another user or a device picked reaches a row, a title or the
// clipboard on one line, reading as it is stored, at a bounded length.
TEST(VisibleText, ANameIsOneLineWithNothingTurnedOrHiddenAndCutToALength) {
    const QString ellipsis(QChar(0x2026));
    const QString longest = QString(120, u'x');
    const struct {
        const char* what;
        QString name;
        QString shown;
    } cases[] = {
        {"a plain name", "clang", "clang"},
        {"lines that would run in a shell", "AAAA\necho PWNED\n", "AAAA\\necho PWNED\\n"},
        {"an override that shows bad.exe", "\u202Eexe.dab", "\\u{202E}exe.dab"},
        {"isolates and embeddings", "a\u2066b\u2067c\u2068d\u2069e\u202Af\u202Bg\u202Ch\u202Di",
         "a\\u{2066}b\\u{2067}c\\u{2068}d\\u{2069}e\\u{202A}f\\u{202B}g\\u{202C}h\\u{202D}i"},
        {"an escape code that shows as boxes", "\x1b[31mred\r", "\\u{001B}[31mred\\r"},
        {"as long as a name gets", longest, longest},
        {"a megabyte", QString(1 << 20, u'y'), QString(119, u'y') + ellipsis},
        {"escapes past the length", QString(100, u'\n'),
         QString(59, u'\n').replace(u'\n', QStringLiteral("\\n")) + "\\" + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = VisibleText::name(c.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), 120);
        // Shown again (a title made from a shown name), it stays as it is.
        EXPECT_EQ(VisibleText::name(shown), shown);
    }
}

}  // namespace
}  // namespace vantle
