#include "settings/developer_mode_store.h"
#include "tools/developer_reports.h"

#include "support/event_loop.h"
#include "support/url_catcher.h"
#include "support/fake_file_manager.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class FileManagerActions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus->isRunning());
        QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    }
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
    EXPECT_TRUE(catcher.opened.isEmpty());
}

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
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath())});
}

}  // namespace
}  // namespace vantle
