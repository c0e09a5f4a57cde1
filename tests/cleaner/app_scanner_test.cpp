/*
 * Checks what a scan of the application folders lists and what it says of each entry: name, id,
 * the files it owns and whether it may be removed. Each test lays out entries on disk through
 * CleanerFixture or points at folders that do not exist, calls AppScanner::scan() once and
 * compares the returned list. The scan works synchronously and leaves sizes, dates and leftovers
 * unset.
 */
#include "cleaner/app_scanner.h"

#include "support/cleaner_fixture.h"

#include "support/fifo_guard.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;

// The pointer leads into the caller's list and holds only while that list lives unchanged. An
// unknown path gives nullptr.
const InstalledApp* find(const QList<InstalledApp>& apps, const QString& path) {
    for (const InstalledApp& app : apps) {
        if (app.path == path) return &app;
    }
    return nullptr;
}

TEST(AppScanner, ListsEveryShownApplicationEntryOfBothFoldersWithWhatItOwns) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    // A packaged application, its copy in the user's folder, and one with no name.
    const QString packaged = CleanerFixture::entry(f.systemApplications(), "org.example.Editor.desktop", "Editor",
                                                   "/usr/bin/editor %F");
    // Being named in a package's file list is what makes this entry not removable. The studio
    // entry below lies in the same system folder without such a list and is removable.
    CleanerFixture::write(l.packageLists + "/editor.list", ("/.\n" + packaged + "\n").toUtf8());
    // Same file name and id as the packaged entry but another path. Both must be listed, since an
    // entry is identified by its path.
    const QString copy = CleanerFixture::entry(f.userApplications(), "org.example.Editor.desktop", "Editor",
                                               "/usr/bin/editor");
    // With no Name key, the name falls back to the file name without its suffix, "Tool".
    const QString unnamed = CleanerFixture::entry(f.userApplications(), "Tool.desktop", QString(), "tool");
    // Entries that are not applications a person starts.
    CleanerFixture::entry(f.userApplications(), "hidden.desktop", "Hidden", "x", "Hidden=true\n");
    CleanerFixture::entry(f.userApplications(), "nodisplay.desktop", "Helper", "x", "NoDisplay=true\n");
    CleanerFixture::write(f.userApplications() + "/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
    // The content would do for an application; only the suffix rules this file out. The next one
    // has the suffix but nothing before it, which would leave an empty id.
    CleanerFixture::write(f.userApplications() + "/notes.txt", "[Desktop Entry]\nType=Application\nExec=x\n");
    CleanerFixture::write(f.userApplications() + "/.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
    // An AppImage, an application under /opt, a user and a system Flatpak.
    const QString appImage = CleanerFixture::write(l.home + "/Apps/Paint-1.2.AppImage", "ELF");
    // The %U is a placeholder of the Exec line and must be cut off before the program's path can
    // be recognised as the AppImage the entry owns.
    const QString paint = CleanerFixture::entry(f.userApplications(), "paint.desktop", "Paint", appImage + " %U");
    CleanerFixture::write(l.optFolder + "/Studio/bin/studio", "ELF");
    // The program lies two levels down in bin, but what the entry owns is the whole folder
    // directly under /opt, here Studio.
    const QString studio = CleanerFixture::entry(f.systemApplications(), "studio.desktop", "Studio",
                                                 l.optFolder + "/Studio/bin/studio");
    QDir().mkpath(l.userFlatpak + "/app/org.example.Maps/current");
    const QString maps = CleanerFixture::entry(l.userApplicationFolders[1], "org.example.Maps.desktop", "Maps",
                                               "/usr/bin/flatpak run --branch=stable org.example.Maps");
    // A system-wide Flatpak's folder is reported as its own files just like a user's, but the
    // entry is not removable.
    QDir().mkpath(l.systemFlatpak + "/app/org.example.Chat");
    const QString chat = CleanerFixture::entry(l.systemApplicationFolders[1], "org.example.Chat.desktop", "Chat",
                                               "/usr/bin/flatpak run org.example.Chat");
    // Its own files are decided by an entry's id, not by what its Exec line runs.
    const QString viewer = CleanerFixture::entry(l.userApplicationFolders[1], "org.example.Maps.Viewer.desktop",
                                                 "Viewer", "/usr/bin/flatpak run org.example.Maps");
    // Runs the same Flatpak under an unrelated id. It must own nothing, or removing this entry
    // would take the files of Maps with it.
    const QString claim = CleanerFixture::entry(l.userApplicationFolders[1], "org.example.Claim.desktop", "Claim",
                                                "/usr/bin/flatpak run org.example.Maps");

    const QList<InstalledApp> apps = AppScanner::scan(l);
    // Fourteen entries were written and five of them are to be passed over. Stopping here on a
    // mismatch also keeps apps.first() below from being called on an empty list.
    ASSERT_EQ(apps.size(), 9);
    struct Expected {
        QString path, name, bundleId;
        QStringList ownFiles;
        bool removable;
    };
    const QList<Expected> expected{
        {packaged, "Editor", "org.example.Editor", {}, false},
        {copy, "Editor", "org.example.Editor", {}, true},
        {unnamed, "Tool", "Tool", {}, true},
        {paint, "Paint", "paint", {appImage}, true},
        {studio, "Studio", "studio", {l.optFolder + "/Studio"}, true},
        {maps, "Maps", "org.example.Maps", {l.userFlatpak + "/app/org.example.Maps"}, true},
        {chat, "Chat", "org.example.Chat", {l.systemFlatpak + "/app/org.example.Chat"}, false},
        {viewer, "Viewer", "org.example.Maps.Viewer", {l.userFlatpak + "/app/org.example.Maps"}, true},
        {claim, "Claim", "org.example.Claim", {}, true},
    };
    for (const Expected& e : expected) {
        const InstalledApp* app = find(apps, e.path);
        ASSERT_NE(app, nullptr) << e.path.toStdString();
        EXPECT_EQ(app->id, e.path);
        EXPECT_EQ(app->name, e.name);
        EXPECT_EQ(app->bundleId, e.bundleId);
        EXPECT_EQ(app->ownFiles, e.ownFiles) << e.path.toStdString();
        EXPECT_EQ(app->removable, e.removable) << e.path.toStdString();
        // The scan itself only lists. Size, last use and leftovers are filled in later by the
        // model's background work.
        EXPECT_FALSE(app->appBytes || app->lastUsed || app->leftoversLoaded);
    }
    // The system folders come first.
    EXPECT_TRUE(apps.first().path.startsWith(f.systemApplications() + "/"));
}

// Opening a FIFO for reading blocks until a writer comes, /dev/zero has no end, and reading a
// terminal waits for input. Each would hang a scan that opened whatever bears the right suffix.
TEST(AppScanner, AFifoOrDeviceNamedAsAnEntryIsPassedOverWithoutWaiting) {
    CleanerFixture f;
    const QString fifo = f.userApplications() + "/org.example.Fifo.desktop";
    ASSERT_TRUE(test::makeFifo(fifo));
    CleanerFixture::link("/dev/zero", f.userApplications() + "/org.example.Zero.desktop");
    CleanerFixture::link("/dev/tty", f.userApplications() + "/org.example.Tty.desktop");
    CleanerFixture::entry(f.userApplications(), "org.example.Real.desktop", "Real", "/bin/true");
    QList<InstalledApp> apps;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(fifo, [&] { apps = AppScanner::scan(f.locations()); }));
    // The one real entry shows that the scan went on past the special files instead of giving up
    // on the folder.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].name, "Real");
}

// A missing folder counts as an empty one: the scan returns an empty list.
TEST(AppScanner, FindsNothingInFoldersThatDoNotExist) {
    CleanerLocations nowhere;
    nowhere.systemApplicationFolders = {"/nonexistent/applications"};
    nowhere.userApplicationFolders = {"/nonexistent/too"};
    EXPECT_TRUE(AppScanner::scan(nowhere).isEmpty());
}

}  // namespace
}  // namespace vantle
