/*
 * Sends outside text through `PlainToolTip::from` and reads back what the tip shows: tags and
 * entities stay literal, and a text too long in characters or lines is cut.
 */
#include "ui_kit/plain_tool_tip.h"

#include "support/shown_text.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(PlainToolTipTest, OutsideTextIsShownAsWrittenWithItsLineBreaks) {
    for (const QString& text : {QString("<b>Locked</b> <a href=\"https://example.invalid\">here</a>\nsecond line"),
                                QString("plain & simple"), QString("a < b\n\n  indented"), QString("&amp; stays")}) {
        EXPECT_EQ(test::shownToolTip(PlainToolTip::from(text)), text) << text.toStdString();
    }
    EXPECT_EQ(PlainToolTip::from(QString()), QString());
}

TEST(PlainToolTipTest, AFloodOfTextIsCut) {
    // Of about 12.6 million characters `kMaxChars` − 1 are kept, which leaves room for the
    // ellipsis within the limit.
    const QString shown = test::shownToolTip(PlainToolTip::from(QString(12 << 20, '<')));
    EXPECT_EQ(shown, QString(PlainToolTip::kMaxChars - 1, '<') + "\u2026");
    QStringList lines;
    for (int i = 0; i < 100; ++i) lines << "line";
    EXPECT_EQ(test::shownToolTip(PlainToolTip::from(lines.join('\n'))).count('\n'), PlainToolTip::kMaxLines - 1);
}

}  // namespace
}  // namespace vantle
