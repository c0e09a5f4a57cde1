#include "platform/autostart_entry.h"

#include "platform/desktop_entry.h"
#include "platform/paths.h"

#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

class AutostartEntryTest : public ::testing::Test {
protected:
    void TearDown() override { QFile::remove(AutostartEntry::filePath()); }
    static QString written() { return QString::fromUtf8(test::readFile(AutostartEntry::filePath())); }
};

TEST_F(AutostartEntryTest, LivesInTheConfigHomesAutostartFolderAndComesAndGoesWithTheSwitch) {
    EXPECT_EQ(AutostartEntry::filePath(), Paths::configHome() + "/autostart/vantle.desktop");
    EXPECT_FALSE(AutostartEntry::isRegistered());
    EXPECT_FALSE(AutostartEntry::unregister()) << "nothing to remove is a refusal";

    ASSERT_TRUE(AutostartEntry::registerProgram("/opt/vantle/bin/vantle"));
    EXPECT_TRUE(AutostartEntry::isRegistered());
    EXPECT_TRUE(written().contains("\nExec=\"/opt/vantle/bin/vantle\"\n")) << qPrintable(written());
    EXPECT_TRUE(written().startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(test::modeOf(AutostartEntry::filePath()), 0600u) << "the user's alone";
    // Written atomically: no temporary file stays beside it.
    EXPECT_EQ(QDir(QFileInfo(AutostartEntry::filePath()).path()).entryList(QDir::Files), QStringList{"vantle.desktop"});

    ASSERT_TRUE(AutostartEntry::unregister());
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));
    EXPECT_FALSE(AutostartEntry::isRegistered());
}

TEST_F(AutostartEntryTest, ALinkInTheEntrysPlaceIsReplacedNotWrittenThrough) {
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath("theirs.desktop");
    test::writeFile(theirs, "[Desktop Entry]\nName=Theirs\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(AutostartEntry::filePath()).path()));
    ASSERT_TRUE(QFile::link(theirs, AutostartEntry::filePath()));

    ASSERT_TRUE(AutostartEntry::registerProgram("/usr/bin/vantle"));
    EXPECT_FALSE(QFileInfo(AutostartEntry::filePath()).isSymLink());
    EXPECT_TRUE(written().contains("\nExec=\"/usr/bin/vantle\"\n"));
    EXPECT_EQ(test::readFile(theirs), "[Desktop Entry]\nName=Theirs\n");
}

TEST_F(AutostartEntryTest, AnEntryTheUserTurnedOffIsNotRegistered) {
    // What the desktop's own settings write into our entry to turn it off.
    const QList<QPair<QString, QString>> edits{
        {"Terminal=false\n", "Terminal=false\nHidden=true\n"},
        {"Terminal=false\n", "Terminal=false\nHidden = true\n"},
        {"X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"},
        {"X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled= false"},
    };
    for (const auto& [from, to] : edits) {
        ASSERT_TRUE(AutostartEntry::registerProgram("/usr/bin/vantle"));
        QString text = written();
        ASSERT_TRUE(text.contains(from)) << qPrintable(text);
        text.replace(from, to);
        QFile file(AutostartEntry::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        EXPECT_FALSE(AutostartEntry::isRegistered()) << qPrintable(to);
    }
    ASSERT_TRUE(AutostartEntry::registerProgram("/usr/bin/vantle"));
    EXPECT_TRUE(AutostartEntry::isRegistered()) << "our own entry, written again, is on";
}

TEST_F(AutostartEntryTest, PathsTheShellOrTheFieldCodesWouldReadComeBackWhole) {
    // Our own desktop-entry reader undoes both escapes as a launcher does.
    const QStringList paths{
        "/home/a b/vantle", "/opt/\"x\"/vantle", "/opt/$HOME/`id`/vantle", "/opt/back\\slash/vantle", "/opt/ünï/vantle",
    };
    QTemporaryDir folder;
    for (const QString& path : paths) {
        const auto text = AutostartEntry::entryText(path);
        ASSERT_TRUE(text.has_value()) << qPrintable(path);
        const QString entryPath = folder.path() + "/e.desktop";
        QFile file(entryPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text->toUtf8());
        file.close();
        const auto entry = DesktopEntry::read(entryPath);
        ASSERT_TRUE(entry.has_value()) << qPrintable(path);
        const auto command = entry->commandLine();
        ASSERT_TRUE(command.has_value()) << qPrintable(path);
        EXPECT_EQ(*command, QStringList{path}) << qPrintable(*text);
    }
}

TEST_F(AutostartEntryTest, RefusesWhatAnExecLineCannotCarry) {
    for (const QString& path : {QString("vantle"), QString("bin/vantle"), QString("/opt/a\nExec=/bin/sh"),
                                QString("/opt/a\rb"), QString("/opt/a\tb"), QString("/opt/100%/%f/vantle")}) {
        EXPECT_FALSE(AutostartEntry::entryText(path).has_value()) << qPrintable(path);
        EXPECT_FALSE(AutostartEntry::registerProgram(path));
    }
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));
}

}  // namespace
}  // namespace vantle::platform
