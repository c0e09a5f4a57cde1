/*
 * Exercises two ways openLogsFolder() can show the logs folder: a D-Bus call to a file manager on
 * the session bus, or, when no such service is registered, the desktop's URL handler. Both
 * receivers are fakes that record what they are given, and the fixture installs the URL catcher
 * for either test. Calls arrive through the event loop, so each test spins until its record fills.
 */
#include "foundation/developer_mode_store.h"

#include "support/event_loop.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Stands in for the desktop's file manager on the private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownFolders;
    QString startupId;
public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startup) {
        shownFolders += uris;
        startupId = startup;
    }
};

// Receives what the desktop's URL handler would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class OpenLogsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus->isRunning());
        // With the folder gone beforehand, the later isDir() checks show that openLogsFolder()
        // creates it.
        QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    }
    // The handler registration is process-wide, while the catcher dies with the fixture.
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }

    test::PrivateBus* bus = &test::processSessionBus();
    UrlCatcher catcher;
};

TEST_F(OpenLogsFolder, AsksTheFileManagerOverTheSessionBus) {
    QDBusConnection service = QDBusConnection::connectToBus(bus->address(), "file-manager");
    FakeFileManager fileManager;
    // The object goes up before the name, so a caller that finds the service also finds its
    // object.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

    DeveloperModeStore::shared().openLogsFolder();
    EXPECT_TRUE(QFileInfo(DeveloperModeStore::logsDirectory()).isDir());
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownFolders.isEmpty(); }));
    EXPECT_EQ(fileManager.shownFolders, QStringList{QUrl::fromLocalFile(DeveloperModeStore::logsDirectory()).toString()});
    EXPECT_TRUE(catcher.opened.isEmpty());

    // The bus outlives this test; a name still registered would keep the fallback from being
    // reached.
    service.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("file-manager");
}

TEST_F(OpenLogsFolder, FallsBackToTheDesktopUrlHandler) {
    DeveloperModeStore::shared().openLogsFolder();
    ASSERT_TRUE(test::spinUntil([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(DeveloperModeStore::logsDirectory())});
    EXPECT_TRUE(QFileInfo(DeveloperModeStore::logsDirectory()).isDir());
}

}  // namespace
}  // namespace vantle

#include "open_logs_folder_test.moc"
