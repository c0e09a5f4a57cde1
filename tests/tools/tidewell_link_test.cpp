// Finding and opening the sibling battery app: its desktop entry first, then
// the fixed application folders, else its web page.
#include "tools/tidewell_link.h"

#include "platform/desktop_entry.h"

#include "support/event_loop.h"
#include "support/url_catcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Points both XDG data variables into a temporary folder and catches file and https links, so a
// test sees only the desktop entries it writes and no browser or file manager opens. The
// Applications folder under the home path is removed before and after each test, so an app made by
// one test is not found by the next.
class Tidewell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", data.filePath("home").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", data.filePath("system").toLocal8Bit());
        // Qt calls the handler by its name, so the catcher must keep a slot called open that takes
        // a URL.
        for (const char* scheme : {"file", "https"}) QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        QDir(userApps).removeRecursively();
    }
    void TearDown() override {
        // Qt keeps a pointer to the catcher, so the handlers must go before the fixture is
        // destroyed.
        for (const char* scheme : {"file", "https"}) QDesktopServices::unsetUrlHandler(scheme);
        QDir(userApps).removeRecursively();
        // A variable that was unset comes back as empty, which the XDG rules treat the same.
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_DATA_DIRS", savedDataDirs);
    }
    // Writes the entry under the given data folder, replacing one already there. The file is
    // closed on return, so the next lookup reads the whole text.
    void writeEntry(const QString& folder, const QByteArray& text) {
        QDir().mkpath(data.filePath(folder + "/applications"));
        QFile file(data.filePath(folder + "/applications/" + TidewellLink::bundleID));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir data;
    QByteArray savedDataHome;
    QByteArray savedDataDirs;
    const QString userApps = QDir::homePath() + "/Applications";
    test::UrlCatcher catcher;
};

TEST_F(Tidewell, WithoutTheAppOpensTheWebPage) {
    EXPECT_EQ(TidewellLink::candidatePaths(),
              QStringList({QDir::homePath() + "/Applications/Tidewell.app", "/Applications/Tidewell.app"}));
    EXPECT_EQ(TidewellLink::webURL().scheme(), "https");
    EXPECT_EQ(TidewellLink::webURL().path(), "/tidewell/");
    EXPECT_FALSE(TidewellLink::isInstalled());
    TidewellLink::open();
    EXPECT_EQ(catcher.opened, QList<QUrl>{TidewellLink::webURL()});
}

TEST_F(Tidewell, AnAppInTheUsersApplicationsFolderIsOpenedFromThere) {
    // An empty folder of that name is enough to count as installed.
    ASSERT_TRUE(QDir().mkpath(userApps + "/Tidewell.app"));
    EXPECT_TRUE(TidewellLink::isInstalled());
    TidewellLink::open();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(userApps + "/Tidewell.app")});
}

TEST_F(Tidewell, ItsDesktopEntryWinsAndIsStartedWithoutAShell) {
    // The entry's command creates this file, so its existence proves that the command ran.
    const QString marker = data.filePath("started");
    // A Hidden entry is no application: not installed.
    writeEntry("home", "[Desktop Entry]\nType=Application\nName=Tidewell\nHidden=true\nExec=/usr/bin/touch x\n");
    EXPECT_FALSE(TidewellLink::isInstalled());
    writeEntry("system",
               "[Desktop Entry]\nType=Application\nName=Tidewell\nExec=/usr/bin/touch " + marker.toLocal8Bit() + "\n");
    EXPECT_FALSE(TidewellLink::isInstalled()) << "the user's hidden entry hides the system's";
    writeEntry("home", "[Desktop Entry]\nType=Application\nName=Tidewell\nExec=/usr/bin/touch \"" +
                           marker.toLocal8Bit() + "\"\n");
    // With the app present in the folder too, the empty catcher at the end shows that the entry
    // was preferred.
    ASSERT_TRUE(QDir().mkpath(userApps + "/Tidewell.app"));
    EXPECT_TRUE(TidewellLink::isInstalled());
    TidewellLink::open();
    // The command runs as a process of its own, so the file may appear only after open has
    // returned.
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }, 5000));
    EXPECT_TRUE(catcher.opened.isEmpty());
    // An id is never a path.
    EXPECT_FALSE(platform::DesktopEntry::findApplication("../system/applications/" + TidewellLink::bundleID));
}

}  // namespace
}  // namespace vantle
