/*
 * Checks how the logs folder is opened and the program file is revealed: first by a call to the
 * file manager on the session bus, then, if that brings nothing, through the desktop URL handler.
 * A private bus and a URL catcher take the place of the real desktop. The requests finish later,
 * so the tests run the event loop until one side has recorded something.
 */
#include "settings/developer_mode_store.h"
#include "tools/developer_reports.h"

#include "support/event_loop.h"
#include "support/url_catcher.h"
#include "support/fake_file_manager.h"
#include "support/fake_service_host.h"
#include "support/private_bus.h"
#include "support/silent_service.h"
#include "support/stall_watch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class FileManagerActions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus->isRunning());
        // Lets the tests show that openLogsFolder() creates a missing folder.
        QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
        // Sends openUrl() calls for file URLs to the catcher's open slot.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    }
    // The catcher dies with the fixture, so Qt must not keep it as handler.
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }

    test::PrivateBus* bus = &test::processSessionBus();
    test::UrlCatcher catcher;
};

TEST_F(FileManagerActions, OpenLogsFolderAsksTheFileManagerOverTheSessionBus) {
    test::FakeFileManager fileManager(bus->address());
    ASSERT_TRUE(fileManager.isRegistered());

    DeveloperModeStore::shared().openLogsFolder();
    EXPECT_TRUE(QFileInfo(DeveloperModeStore::logsDirectory()).isDir());
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownFolders.isEmpty(); }));
    EXPECT_EQ(fileManager.shownFolders,
              QStringList{QUrl::fromLocalFile(DeveloperModeStore::logsDirectory()).toString()});
    // One request must not open the folder twice, by bus and by URL.
    EXPECT_TRUE(catcher.opened.isEmpty());
}

// No file manager is registered here, so the bus call has nobody to answer it.
TEST_F(FileManagerActions, OpenLogsFolderFallsBackToTheDesktopUrlHandler) {
    DeveloperModeStore::shared().openLogsFolder();
    ASSERT_TRUE(test::spinUntil([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(DeveloperModeStore::logsDirectory())});
    EXPECT_TRUE(QFileInfo(DeveloperModeStore::logsDirectory()).isDir());
}

TEST_F(FileManagerActions, RevealAppBundleSelectsTheProgramFile) {
    test::FakeFileManager fileManager(bus->address());
    ASSERT_TRUE(fileManager.isRegistered());

    DeveloperReports::revealAppBundle();
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownItems.isEmpty(); }));
    EXPECT_EQ(fileManager.shownItems,
              QStringList{QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toString()});
    EXPECT_TRUE(fileManager.shownFolders.isEmpty());
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(FileManagerActions, RevealAppBundleFallsBackToTheProgramsFolder) {
    DeveloperReports::revealAppBundle();
    ASSERT_TRUE(test::spinUntil([&] { return !catcher.opened.isEmpty(); }));
    // A URL can be opened but not marked as selected, so the folder is passed and not the program.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath())});
}

// A file manager that never answers held the fallback for Qt's 25 s.
TEST_F(FileManagerActions, ASilentFileManagerFallsBackWithinAFewSeconds) {
    auto* silent = new test::SilentService;
    test::FakeServiceHost fileManager(bus->address(), QStringLiteral("org.freedesktop.FileManager1"),
                                      QStringLiteral("/org/freedesktop/FileManager1"), silent);
    // The name is taken, so the fallback must come from waiting too long, not from a missing
    // service.
    ASSERT_TRUE(fileManager.isRegistered());
    test::StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    DeveloperReports::revealAppBundle();
    // The call returns at once; the waiting happens in the event loop.
    EXPECT_LT(clock.elapsed(), 100);
    // Waits longer than 25 s, so a late fallback is still caught and fails on the measured time
    // below.
    ASSERT_TRUE(test::spinUntil([&] { return !catcher.opened.isEmpty(); }, 30000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath())});
    // The request is sent once and not repeated.
    EXPECT_EQ(silent->calls(), 1);
    // The event loop has to keep running during the wait.
    EXPECT_LT(stalls.longestMs(), 500);
}

}  // namespace
}  // namespace vantle
