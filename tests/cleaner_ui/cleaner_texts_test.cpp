/*
 * Pins the exact wording of the Cleaner's texts: sizes, last-opened lines, the empty list and
 * progress. The functions under test get the current time and the state as arguments, so most
 * cases are plain input and output. The last test also lays the line out under several desktop
 * locales and compares where its parts land.
 */
#include "cleaner_ui/cleaner_texts.h"

#include "support/desktop_locale.h"
#include "support/line_layout.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(CleanerTexts, SizesInPowersOf1024WithPrintfRounding) {
    // The unit is chosen before rounding: 1048575 is still under 1 M, so it becomes 1024 K. 1535 /
    // 1024 is just below 1.5 and gives 1 K, while 1536 gives 2 K. G is the largest unit here,
    // hence 5120.0 G.
    const struct {
        qint64 bytes;
        const char* text;
        // clang-format off
    } cases[] = {
        {0, "0 B"},          {1023, "1023 B"},           {1024, "1 K"},
        {1535, "1 K"},       {1536, "2 K"},              {1048575, "1024 K"},
        {1048576, "1.0 M"},  {1073741823, "1024.0 M"},   {1073741824, "1.0 G"},
        {5LL << 40, "5120.0 G"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(CleanerTexts::sizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(CleanerTexts, LastOpenedSaysCheckingOnlyWhileDatesAreLookedFor) {
    InstalledApp app;
    const QDateTime now = QDateTime::fromString("2024-03-10T12:00:00Z", Qt::ISODate);
    EXPECT_EQ(CleanerTexts::lastOpenedText(app, false, now), "Last opened (desktop): unknown");
    EXPECT_EQ(CleanerTexts::lastOpenedText(app, true, now), "Last opened (desktop): checking…");
    // A known date wins over the checking flag.
    app.lastUsed = now.addDays(-3);
    EXPECT_TRUE(CleanerTexts::lastOpenedText(app, true, now).startsWith("Last opened (desktop) 3 days ago · "));
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {{0, "now"},           {5, "5 sec. ago"},         {3600 * 2, "2 hr. ago"},
                 {86400, "1 day ago"}, {86400 * 15, "2 wk. ago"}, {86400 * 400, "1 yr. ago"},
                 {-120, "in 2 min."}};
    // Units are cut down, not rounded up: 400 days is 1 yr. A negative value puts the date after
    // now and reads as the future.
    for (const auto& c : cases) {
        EXPECT_EQ(CleanerTexts::relativeText(now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.text));
    }
}

TEST(CleanerTexts, TheEmptyListQuotesTheSearchAsTyped) {
    EXPECT_EQ(CleanerTexts::emptyListText(""), "No apps found");
    // Spaces count as a search; only the empty string gets the plain text.
    EXPECT_EQ(CleanerTexts::emptyListText("   "), "No matches for \"   \"");
    EXPECT_EQ(CleanerTexts::progressText(3, 10, false), "Measuring sizes: 3 of 10");
    EXPECT_EQ(CleanerTexts::progressText(10, 10, false), "");
    EXPECT_EQ(CleanerTexts::progressText(10, 10, true), "Finding last-use dates…");
}

// The line is English; the date is the desktop's. A Hebrew date laid out
// with the English words around it read "18 2026 דצמ׳": it keeps its own order.
TEST(CleanerTexts, TheDateInTheLastOpenedLineReadsInItsOwnDirection) {
    // Local time, and 41 minutes earlier is 12:00 the same day, so the date does not change.
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 41));
    InstalledApp app;
    app.lastUsed = now.addSecs(-41 * 60);
    const struct {
        const char* locale;
        bool rightToLeft;
    } cases[] = {{"he_IL", true}, {"ar_EG", true}, {"de_DE", false}, {"ja_JP", false}, {"en_US", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const test::DesktopLocale desktop(QString::fromLatin1(c.locale));
        const QString line = CleanerTexts::lastOpenedText(app, false, now);
        ASSERT_TRUE(line.startsWith(QStringLiteral("Last opened (desktop) 41 min. ago · "))) << line.toStdString();
        const QDate date = app.lastUsed->toLocalTime().date();
        const test::LineLayout layout(line);
        // Day and year are formatted with the current locale so that they use the digits the line
        // should contain.
        const double day = layout.xOf(QLocale().toString(date, QStringLiteral("d")));
        const double year = layout.xOf(QLocale().toString(date, QStringLiteral("yyyy")));
        const double dot = layout.xOf(QStringLiteral("·"));
        ASSERT_GE(dot, 0);
        EXPECT_GT(day, dot) << "after the English words";
        EXPECT_GT(year, dot) << "after the English words";
        // Right to left, the day comes first and so stands at the larger x, right of the year.
        EXPECT_EQ(day > year, c.rightToLeft) << line.toStdString();
    }
}

}  // namespace
}  // namespace vantle
