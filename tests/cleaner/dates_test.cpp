/*
 * Checks the three steps by which an application's last use is found. MetadataDate turns date
 * texts into points in time, RecentlyUsedList keeps the latest use per application from the
 * desktop's XBEL file, and LastUseFinder sets that list against the access times of the
 * application's own files and takes the later. The tests feed in literal texts, and one real file
 * whose times are set by hand.
 */
#include "cleaner/last_use_finder.h"
#include "cleaner/metadata_date.h"
#include "cleaner/recently_used_list.h"

#include "support/cleaner_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <utime.h>

namespace vantle {
namespace {

// The expected texts end in Z, so they are read as UTC and do not depend on the machine's time
// zone.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

// A date needs an explicit zone, and its offset is subtracted: 10:11:12 at -0130 is 11:41:12 UTC.
// Digits beyond milliseconds are cut, so .123456 becomes .123. A blank before the offset is
// accepted in the form with a blank between date and time, but not in the form with T.
TEST(MetadataDate, ReadsTheDesktopsFormsAndNothingElse) {
    const struct {
        const char* text;
        const char* expected;  // nullptr: no date
    } cases[] = {
        {"2024-03-05 10:11:12 +0000", "2024-03-05T10:11:12Z"},
        {"2024-03-05 10:11:12+0200", "2024-03-05T08:11:12Z"},
        {"2024-03-05T10:11:12-0130", "2024-03-05T11:41:12Z"},
        {"  2024-03-05T10:11:12.250Z\n", "2024-03-05T10:11:12.250Z"},
        {"2024-03-05T10:11:12.123456Z", "2024-03-05T10:11:12.123Z"},
        {"2024-03-05T10:11:12+01:00", "2024-03-05T09:11:12Z"},
        {"(null)", nullptr},
        {"", nullptr},
        {"2024-03-05 10:11:12", nullptr},
        {"2024-13-05 10:11:12 +0000", nullptr},
        {"2024-03-05T10:11:12 +0000", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = MetadataDate::parse(QString::fromLatin1(c.text));
        // Rows without an expected date end here, because utc() below needs a text.
        if (!c.expected) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, utc(c.expected)) << c.text;
    }
}

TEST(RecentlyUsedList, KeepsEachApplicationsLatestUseByNameAndProgram) {
    const QByteArray xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
  <bookmark href="file:///a.txt" added="2024-01-01T00:00:00Z" modified="2024-01-01T00:00:00Z" visited="2024-01-01T00:00:00Z">
    <info><metadata owner="http://freedesktop.org"><bookmark:applications>
      <bookmark:application name="Text Editor" exec="&apos;/usr/bin/gedit %u&apos;" modified="2024-02-01T10:00:00Z" count="1"/>
      <bookmark:application name="Viewer" exec="&apos;viewer %u&apos;" timestamp="1700000000" count="1"/>
    </bookmark:applications></metadata></info>
  </bookmark>
  <bookmark href="file:///b.txt">
    <info><metadata owner="http://freedesktop.org"><bookmark:applications>
      <bookmark:application name="text editor" exec="&apos;gedit %u&apos;" modified="2024-03-01T10:00:00.5Z" count="2"/>
      <bookmark:application name="Broken" exec="x" modified="soon" count="2"/>
    </bookmark:applications></metadata></info>
  </bookmark>
  <bookmark href="unterminated)";
    // The text breaks off inside the last bookmark's href. What was read before that point must
    // still count.
    const RecentlyUsedList list = RecentlyUsedList::parse(xbel);
    // Names match whatever their letter case, so both bookmarks speak of the same editor and the
    // use in March wins over the one in February.
    EXPECT_EQ(list.lastUseOf({"TEXT EDITOR"}), utc("2024-03-01T10:00:00.500Z"));
    // No application is named gedit. It is found by its exec text, which is stripped of quotes,
    // folder and %u, so that /usr/bin/gedit and gedit are one program.
    EXPECT_EQ(list.lastUseOf({"gedit"}), utc("2024-03-01T10:00:00.500Z"));
    // An unknown name among those asked for does no harm. This entry has no modified attribute, so
    // its timestamp in seconds since 1970 is used.
    EXPECT_EQ(list.lastUseOf({"nothing", "viewer"}), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    // An unreadable date leaves no entry under either the name or the program, and an empty name
    // matches nothing.
    EXPECT_FALSE(list.lastUseOf({"Broken", "x", ""}).has_value());
    EXPECT_TRUE(RecentlyUsedList::parse("not xml at all").isEmpty());
    EXPECT_TRUE(RecentlyUsedList::read("/nonexistent/recently-used.xbel").isEmpty());
}

TEST(LastUseFinder, TakesTheLatestOfTheListAndItsOwnFilesAccessTimes) {
    test::CleanerFixture f;
    const QString program = test::CleanerFixture::write(f.locations().home + "/Apps/Paint.AppImage", "ELF");
    const QDateTime read = utc("2024-05-01T12:00:00Z");
    utimbuf times{time_t(read.toSecsSinceEpoch()), time_t(read.toSecsSinceEpoch())};
    // Without this the access time would be the moment the file was written, later than both
    // lists' dates, and the second comparison would fail.
    ASSERT_EQ(utime(QFile::encodeName(program).constData(), &times), 0);
    InstalledApp app;
    app.bundleId = "paint";
    app.name = "Paint";
    app.program = program;
    app.ownFiles = {program};

    const RecentlyUsedList older = RecentlyUsedList::parse(
        R"(<xbel xmlns:bookmark="b"><bookmark><bookmark:application name="Paint" modified="2024-04-01T00:00:00Z"/></bookmark></xbel>)");
    // The list says 1 April and the file was read on 1 May, so the file's time wins.
    EXPECT_EQ(LastUseFinder::lastUsedDate(app, older), read);
    // This entry bears the program's file name, not the application's name, and must be matched
    // all the same. Its date of 1 June is later than the file's.
    const RecentlyUsedList newer = RecentlyUsedList::parse(
        R"(<xbel xmlns:bookmark="b"><bookmark><bookmark:application name="Paint.AppImage" modified="2024-06-01T00:00:00Z"/></bookmark></xbel>)");
    EXPECT_EQ(LastUseFinder::lastUsedDate(app, newer), utc("2024-06-01T00:00:00Z"));

    // A launcher's own access time says nothing about the application.
    app.program = "/usr/bin/flatpak";
    // With no own files and an empty list, the program's path is all that is left, and it must not
    // yield a date.
    app.ownFiles = {};
    EXPECT_FALSE(LastUseFinder::lastUsedDate(app, RecentlyUsedList()).has_value());
}

}  // namespace
}  // namespace vantle
