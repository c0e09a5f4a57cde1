/*
 * Takes applications through a scan, a leftover search, a plan and a move to the Trash, then
 * checks what is left on disk. Tests plant entries and leftovers first, since the model lists what
 * it found when it scanned, and then usually call load(). trash() plans and moves in one step;
 * tests about changes in between call removalPlan() and trashFromDetail() separately. Snapshots of
 * the folder tree taken before and after show that a refused removal changed nothing.
 */
#include "cleaner/app_cleaner_model.h"

#include "support/cleaner_fixture.h"
#include "support/event_loop.h"
#include "support/fifo_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;
using test::spinUntil;

// Stands for ticking every leftover. For an application whose leftovers are not loaded yet the set
// is empty.
QSet<QString> idsOf(const InstalledApp& app) {
    QSet<QString> ids;
    for (const AppLeftover& item : app.leftovers) ids.insert(item.id);
    return ids;
}

// QFileInfo::exists() follows links and is false for a link to nothing, so isSymLink() is asked as
// well.
bool exists(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

// Shares one set of folders and one model per test. A test plants its items through f, loads, and
// then works on applications taken from the model.
class Removal : public ::testing::Test {
protected:
    // Scans and loads every application's leftovers.
    void load() {
        model.scan();
        ASSERT_TRUE(spinUntil([&] { return !model.isScanning(); }));
        for (const InstalledApp& app : model.apps()) model.loadLeftovers(app);
        // Leftovers arrive for one application at a time, so the wait ends when each has its flag
        // set. With no applications it ends at once.
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(model.apps().cbegin(), model.apps().cend(),
                               [](const InstalledApp& a) { return a.leftoversLoaded; });
        }));
    }
    // Plans and carries out at once, as a confirmation pressed right away does.
    RemovalResult trash(const InstalledApp& app, const QSet<QString>& ticked, bool includeApp) {
        // A plan that carries a refusal is handed on too, so tests can also see how
        // trashFromDetail() answers one.
        return model.trashFromDetail(app, model.removalPlan(app, ticked, includeApp));
    }
    // The reference points into the model's own list. Tests that compare an application with its
    // state after a move take a copy.
    const InstalledApp& byName(const QString& name) {
        for (const InstalledApp& app : model.apps()) {
            if (app.name == name) return app;
        }
        // ADD_FAILURE does not leave the function, so something must still be returned; a static
        // object outlives the call, where a reference to a local one would dangle.
        static const InstalledApp none;
        ADD_FAILURE() << "no " << name.toStdString();
        return none;
    }

    // Declared first because members are initialised in this order, and both l and model are built
    // from f.
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    AppCleanerModel model{f.locations()};
};

// Snapshots the whole tree, removes every application with all its leftovers, and accounts for
// each difference: a path may vanish only if it is in movable or below it, and may appear only
// inside the Trash.
TEST_F(Removal, HostileNamesNeverMoveAnythingOutsideTheirBases) {
    CleanerFixture::fill(f.outside(), 12, 100);
    CleanerFixture::write(f.outside() + "/evil.AppImage", "ELF");
    const QString apps = f.userApplications();
    // Taking ".desktop" off this file name leaves "..", so the id climbs out of a folder just as
    // the display name does.
    CleanerFixture::entry(apps, "...desktop", "..", "/bin/true");
    CleanerFixture::entry(apps, "Trash.desktop", "Trash", "/bin/true");
    CleanerFixture::entry(apps, "applications.desktop", "applications", "/bin/true");
    CleanerFixture::entry(apps, "autostart.desktop", "Fonts", "/bin/true");
    // The doubled backslash writes the two characters \n into the entry, where they are the escape
    // for a line break; the model then shows the name with a real one.
    CleanerFixture::entry(apps, "org.example.Lines.desktop", "line\\nbreak", "/bin/true");
    CleanerFixture::entry(apps, "org.example.Link.desktop", "../../outside", "/bin/true");
    CleanerFixture::entry(apps, "org.example.Evil.desktop", "Evil", f.outside() + "/evil.AppImage");
    // Begins with the folder for optional software but climbs out of it by "..", so comparing the
    // start of the path would not be enough.
    CleanerFixture::entry(apps, "org.example.Up.desktop", "Up", l.optFolder + "/../../outside/sub0/file0");
    CleanerFixture::entry(apps, "org.example.Notes.desktop", "Notes", "/bin/true");
    // What hostile names would reach, and real leftovers.
    for (const QString& base : {l.cacheHome, l.configHome, l.dataHome, l.stateHome, l.flatpakAppData}) {
        for (const char* name : {"Trash", "applications", "autostart", "fonts", "Fonts", "x"}) {
            CleanerFixture::write(base + "/" + name + "/keep", "keep");
        }
    }
    // Both links are found by the id org.example.Link, while the application's display name is a
    // path leading upwards.
    CleanerFixture::link("/", l.cacheHome + "/org.example.Link");
    CleanerFixture::link(f.outside(), l.configHome + "/org.example.Link");
    CleanerFixture::write(l.dataHome + "/line\nbreak/notes", "x");
    CleanerFixture::write(l.cacheHome + "/org.example.Notes/c", "x");
    CleanerFixture::write(l.dataHome + "/Notes/d", "x");
    load();

    // Taken after load(), so that anything the scan itself might write is not counted as a change.
    const auto before = CleanerFixture::snapshot(f.root());
    // Everything may go that is an entry of the user's folder or one name inside a base.
    QStringList movable;
    for (const InstalledApp& app : model.apps()) movable.append(app.path);
    movable << l.cacheHome + "/org.example.Link" << l.configHome + "/org.example.Link" << l.dataHome + "/line\nbreak"
            << l.cacheHome + "/org.example.Notes" << l.dataHome + "/Notes";
    // One found by id in the cache folder, one by display name in the data folder.
    EXPECT_EQ(byName("Notes").leftovers.size(), 2);
    EXPECT_EQ(byName("../../outside").leftovers.size(), 2);
    EXPECT_EQ(byName("line\nbreak").leftovers.size(), 1);
    for (const char* name : {"..", "Trash", "applications", "Fonts", "Evil", "Up"}) {
        EXPECT_TRUE(byName(name).leftovers.isEmpty()) << name;
    }
    // The image counts as the application's own file, yet it lies outside and is left out of
    // movable. The removal must succeed and leave it in place.
    EXPECT_TRUE(byName("Evil").ownFiles.contains(f.outside() + "/evil.AppImage"));

    // Walks a copy of the list, because each successful removal takes an application out of the
    // model's own.
    for (const InstalledApp& app : QList<InstalledApp>(model.apps())) {
        const RemovalResult result = trash(app, idsOf(app), true);
        EXPECT_TRUE(result.closesDetail) << result.message.toStdString();
        EXPECT_EQ(result.message, "Moved " + app.name + " to Trash");
    }
    EXPECT_TRUE(model.apps().isEmpty());

    const auto after = CleanerFixture::snapshot(f.root());
    const QString trash = l.dataHome + "/Trash";
    // The added "/" keeps a longer neighbour out: with a top of /a/Notes, /a/Notes/d is allowed
    // but /a/Notes2 is not.
    const auto allowed = [&](const QString& path) {
        return std::any_of(movable.cbegin(), movable.cend(),
                           [&](const QString& top) { return path == top || path.startsWith(top + "/"); });
    };
    // Whatever lay outside the Trash must either be unchanged or have been free to move.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == trash || it.key().startsWith(trash + "/")) continue;
        if (after.contains(it.key())) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        } else {
            EXPECT_TRUE(allowed(it.key())) << "moved: " << it.key().toStdString();
        }
    }
    // Looks the other way, for new paths: outside the Trash nothing may have been added, not even
    // a temporary file.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        EXPECT_TRUE(before.contains(it.key()) || it.key().startsWith(trash + "/")) << it.key().toStdString();
    }
    for (const QString& top : movable) EXPECT_FALSE(exists(top)) << top.toStdString();
    // The links went as links.
    EXPECT_TRUE(QFileInfo(f.trashFiles() + "/org.example.Link").isSymLink());
    // One link led to "/", so a move that followed it would have reached this folder.
    EXPECT_TRUE(QFileInfo("/usr").isDir());
    EXPECT_TRUE(QFileInfo(f.outside() + "/evil.AppImage").isFile());
}

// Leftovers move in list order: cache, config, data. The second fails, so the first is already
// gone, the third is not tried, and the model keeps the last two for another attempt.
TEST_F(Removal, APartialRemovalKeepsWhatFailedWithItsReason) {
    CleanerFixture::entry(f.userApplications(), "org.example.Half.desktop", "Half", "/bin/true");
    CleanerFixture::write(l.cacheHome + "/org.example.Half/c", "x");
    // A link to nothing cannot go to the Trash.
    CleanerFixture::link(f.root() + "/nothing", l.configHome + "/org.example.Half");
    CleanerFixture::write(l.dataHome + "/Half/d", "x");
    load();
    // A copy, because the model's own entry loses the leftover that was moved.
    const InstalledApp app = byName("Half");
    ASSERT_EQ(app.leftovers.size(), 3);

    const RemovalResult result = trash(app, idsOf(app), false);
    EXPECT_FALSE(result.closesDetail);
    EXPECT_TRUE(result.message.startsWith("Could not move " + l.configHome + "/org.example.Half to Trash"))
        << result.message.toStdString();
    EXPECT_FALSE(exists(l.cacheHome + "/org.example.Half"));
    EXPECT_TRUE(exists(l.configHome + "/org.example.Half"));
    EXPECT_TRUE(exists(l.dataHome + "/Half/d"));
    // Looks the application up again by its path, since app still shows the three leftovers from
    // before.
    const InstalledApp* now = model.app(app.path);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->leftovers.size(), 2);
    EXPECT_EQ(now->leftovers[0].label, "Preferences");
    EXPECT_EQ(now->leftovers[1].label, "Application Support");
}

// The display name is Paint, but the id comes from paint.desktop, which is why both leftover
// folders are spelled in lower case.
TEST_F(Removal, MovesOnlyTheTickedItemsAfterTheApplicationAndNothingWhenNothingIsTicked) {
    const QString image = CleanerFixture::write(l.home + "/Apps/Paint.AppImage", "ELF");
    CleanerFixture::entry(f.userApplications(), "paint.desktop", "Paint", image);
    CleanerFixture::write(l.cacheHome + "/paint/c", "x");
    CleanerFixture::write(l.configHome + "/paint/p", "x");
    load();
    InstalledApp app = byName("Paint");
    ASSERT_EQ(app.leftovers.size(), 2);

    // With no leftover ticked and the application left out, there is nothing to move. The answer
    // must not read like a success, and the detail stays open.
    const RemovalResult nothing = trash(app, {}, false);
    EXPECT_FALSE(nothing.closesDetail);
    EXPECT_NE(nothing.message, "Removed selected files");
    EXPECT_TRUE(exists(l.cacheHome + "/paint") && exists(l.configHome + "/paint"));

    const QSet<QString> onlyCache{app.leftovers[0].id};
    // The order is fixed: the application's own file, its entry, then the ticked leftovers.
    EXPECT_EQ(model.removalPlan(app, onlyCache, true).paths, QStringList({image, app.path, l.cacheHome + "/paint"}));
    EXPECT_EQ(trash(app, onlyCache, true).message, "Moved Paint to Trash");
    EXPECT_FALSE(exists(image) || exists(app.path) || exists(l.cacheHome + "/paint"));
    EXPECT_TRUE(exists(l.configHome + "/paint/p"));
    EXPECT_EQ(model.app(app.path), nullptr);
}

// Three reasons to refuse: the image is running, the entry starts this very program, or a package
// list names the entry. In each case the plan is empty, gives a reason and changes nothing on
// disk.
TEST_F(Removal, RefusesThisProgramARunningApplicationAndOneOfThePackageManager) {
    const QString image = CleanerFixture::write(l.home + "/Apps/Busy.AppImage", "ELF");
    CleanerFixture::entry(f.userApplications(), "busy.desktop", "Busy", image);
    // Imitates the exe link that /proc keeps for a process, here number 4242, so that Busy looks
    // as if it were running.
    CleanerFixture::link(image, l.procRoot + "/4242/exe");
    CleanerFixture::entry(f.userApplications(), "vantle.desktop", "Vantle", QCoreApplication::applicationFilePath());
    // Starts the same program under another name, so the refusal cannot rest on the display name
    // alone.
    CleanerFixture::entry(f.userApplications(), "mine.desktop", "Mine", QCoreApplication::applicationFilePath());
    const QString packaged = CleanerFixture::entry(f.systemApplications(), "pkg.desktop", "Packaged", "/bin/true");
    CleanerFixture::write(l.packageLists + "/pkg.list", packaged.toUtf8() + "\n");
    CleanerFixture::write(l.cacheHome + "/pkg/c", "x");
    load();

    const auto before = CleanerFixture::snapshot(f.root());
    for (const char* name : {"Busy", "Vantle", "Mine", "Packaged"}) {
        const InstalledApp& app = byName(name);
        const RemovalPlan plan = model.removalPlan(app, idsOf(app), true);
        EXPECT_TRUE(plan.paths.isEmpty()) << name;
        EXPECT_FALSE(plan.refusal.isEmpty()) << name;
        EXPECT_FALSE(trash(app, idsOf(app), true).closesDetail) << name;
    }
    EXPECT_EQ(CleanerFixture::snapshot(f.root()), before);
    EXPECT_EQ(model.apps().size(), 4);
    // The package's leftovers are the user's.
    const InstalledApp& packagedApp = byName("Packaged");
    EXPECT_FALSE(packagedApp.removable);
    // Leaving the application out makes the same call succeed: a package's entry stays, but its
    // cache folder may go.
    EXPECT_EQ(trash(packagedApp, idsOf(packagedApp), false).message, "Removed selected files");
    EXPECT_FALSE(exists(l.cacheHome + "/pkg"));
}

// The plan is made before the leftovers are known and carried out after they have arrived. What
// moves is what the plan lists, not what the application has gained since.
TEST_F(Removal, APlanMovesExactlyWhatItListedOrNothing) {
    const QString entry = CleanerFixture::entry(f.userApplications(), "org.example.Late.desktop", "Late", "/bin/true");
    CleanerFixture::fill(l.cacheHome + "/org.example.Late", 20, 10);
    CleanerFixture::fill(l.dataHome + "/Late", 20, 10);
    model.scan();
    ASSERT_TRUE(spinUntil([&] { return !model.isScanning(); }));
    // Confirmed before the leftovers were known: the entry alone was listed.
    const InstalledApp unloaded = byName("Late");
    // No leftovers are loaded, so the set of ids is empty and the entry is the one path in the
    // plan.
    const RemovalPlan listed = model.removalPlan(unloaded, idsOf(unloaded), true);
    ASSERT_EQ(listed.paths, QStringList{entry});
    model.loadLeftovers(unloaded);
    ASSERT_TRUE(spinUntil([&] { return byName("Late").leftoversLoaded; }));
    const InstalledApp loaded = byName("Late");
    ASSERT_EQ(loaded.leftovers.size(), 2);

    // Passes the newer application with the older plan; its two leftovers must stay where they
    // are.
    EXPECT_EQ(model.trashFromDetail(loaded, listed).message, "Moved Late to Trash");
    EXPECT_FALSE(exists(entry));
    EXPECT_TRUE(exists(l.cacheHome + "/org.example.Late/sub0/file0"));
    EXPECT_TRUE(exists(l.dataHome + "/Late/sub0/file0"));
}

// Items are checked before the first one moves. One of the two listed folders is gone, so the
// other, though still there, stays as well.
TEST_F(Removal, APlanWhoseItemsChangedSinceItWasListedMovesNothing) {
    CleanerFixture::entry(f.userApplications(), "org.example.Swap.desktop", "Swap", "/bin/true");
    CleanerFixture::write(l.cacheHome + "/org.example.Swap/c", "x");
    CleanerFixture::write(l.dataHome + "/Swap/d", "x");
    load();
    const InstalledApp app = byName("Swap");
    const RemovalPlan listed = model.removalPlan(app, idsOf(app), false);
    ASSERT_EQ(listed.paths.size(), 2);
    // One listed folder went since.
    ASSERT_TRUE(QDir(l.dataHome + "/Swap").removeRecursively());
    // Taken after the folder was deleted by hand, so the comparison covers the refused move alone.
    const auto before = CleanerFixture::snapshot(f.root());
    const RemovalResult result = model.trashFromDetail(app, listed);
    EXPECT_FALSE(result.closesDetail);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(CleanerFixture::snapshot(f.root()), before);
}

// Opening a FIFO to read waits for a writer, and reading /dev/zero never reaches an end. The check
// for running Flatpak instances must get past both and still allow the removal.
TEST_F(Removal, SpecialFilesAmongFlatpaksInstanceFilesAnswerAtOnce) {
    const QString image = CleanerFixture::write(l.home + "/Apps/Quick.AppImage", "ELF");
    CleanerFixture::entry(f.userApplications(), "org.example.Quick.desktop", "Quick", image);
    // One instance's info a FIFO, another's pid a link to a device.
    const QString fifo = l.runtimeFolder + "/.flatpak/1111/info";
    ASSERT_TRUE(test::makeFifo(fifo));
    // Names the application under test, so the pid file beside it is the one that matters for the
    // answer.
    CleanerFixture::write(l.runtimeFolder + "/.flatpak/2222/info", "[Application]\nname=org.example.Quick\n");
    CleanerFixture::link("/dev/zero", l.runtimeFolder + "/.flatpak/2222/pid");
    load();
    const InstalledApp app = byName("Quick");
    RemovalPlan plan;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(fifo, [&] { plan = model.removalPlan(app, {}, true); }));
    EXPECT_TRUE(plan.refusal.isEmpty()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.paths, QStringList({image, app.path}));
}

TEST_F(Removal, AFailedMoveLeavesNoNewTrashFolderOnTheOtherFileSystem) {
    // A leftover that is a link into another file system: Qt tries that file
    // system's Trash, and the move across file systems fails.
    QTemporaryDir other("/dev/shm/vantle-other-XXXXXX");
    struct stat here {
    }, there{};
    // Compares device numbers, since the case needs two file systems; where both folders share
    // one, the test is skipped.
    ASSERT_EQ(::stat(QFile::encodeName(f.root()).constData(), &here), 0);
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than " << f.root().toStdString();
    }
    // The per-user Trash folder at the top of a mounted file system is named after the user's
    // number, for example .Trash-1000.
    const QString otherTrash = QString("/dev/shm/.Trash-%1").arg(::getuid());
    // If the folder existed beforehand, finding it afterwards would prove nothing.
    if (QFileInfo::exists(otherTrash)) GTEST_SKIP() << otherTrash.toStdString() << " is there already";
    CleanerFixture::entry(f.userApplications(), "org.example.Far.desktop", "Far", "/bin/true");
    CleanerFixture::write(other.path() + "/cache/x", "x");
    CleanerFixture::link(other.path() + "/cache", l.cacheHome + "/org.example.Far");
    load();
    const InstalledApp app = byName("Far");
    ASSERT_EQ(app.leftovers.size(), 1);
    const auto before = CleanerFixture::snapshot(f.root());
    const RemovalResult result = trash(app, idsOf(app), false);
    EXPECT_FALSE(result.closesDetail);
    EXPECT_TRUE(result.message.startsWith("Could not move " + l.cacheHome + "/org.example.Far to Trash"))
        << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(otherTrash));
    EXPECT_EQ(CleanerFixture::snapshot(f.root()), before);
    EXPECT_TRUE(QFileInfo::exists(other.path() + "/cache/x"));
    // Clears up if the check above failed; a folder left behind would make the next run skip this
    // test.
    QDir(otherTrash).removeRecursively();
}

// The path found by the scan still exists by name after the swap, but now leads to another folder.
// The move must notice this and ask for a new scan.
TEST_F(Removal, ABaseSwappedForALinkAfterTheScanMovesNothingThroughIt) {
    CleanerFixture::entry(f.userApplications(), "org.example.Moved.desktop", "Moved", "/bin/true");
    CleanerFixture::write(l.cacheHome + "/org.example.Moved/c", "x");
    load();
    const InstalledApp app = byName("Moved");
    ASSERT_EQ(app.leftovers.size(), 1);
    // The cache folder now leads outside, where an item of the same name waits.
    CleanerFixture::write(f.outside() + "/cache/org.example.Moved/keep", "keep");
    // Renaming keeps the original folder under another name and frees its path for the link.
    ASSERT_TRUE(QDir().rename(l.cacheHome, l.cacheHome + ".before"));
    CleanerFixture::link(f.outside() + "/cache", l.cacheHome);
    const auto outside = CleanerFixture::snapshot(f.outside());

    const RemovalResult result = trash(app, idsOf(app), false);
    EXPECT_FALSE(result.closesDetail);
    EXPECT_EQ(result.message, l.cacheHome + "/org.example.Moved is no longer where it was found; scan again");
    EXPECT_EQ(CleanerFixture::snapshot(f.outside()), outside);
}

// Ownership counts twice: the scan leaves out items, and whole bases, that belong to someone else,
// and the move checks again in case the owner changed since.
TEST_F(Removal, AnotherUsersItemsAreNeitherOfferedNorMoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "plays another user, which only root may";
    constexpr uid_t kOtherUser = 65534;
    // lchown() changes a link itself and not what it points to.
    const auto giveAway = [](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
    };
    // Planted by someone else before the scan: a leftover, and a whole base.
    const QString entry = CleanerFixture::entry(f.userApplications(), "org.example.Owned.desktop", "Owned",
                                                "/bin/true");
    // write() returns the file's path; cutting off the last part gives away the folder, which is
    // the leftover, rather than the file in it.
    ASSERT_TRUE(giveAway(CleanerFixture::write(l.cacheHome + "/org.example.Owned/c", "x").section('/', 0, -2)));
    CleanerFixture::write(l.stateHome + "/Owned/s", "x");
    // Gives away the base alone. The Owned folder inside keeps its owner and must still not be
    // offered.
    ASSERT_TRUE(giveAway(l.stateHome));
    // Given away after the scan.
    CleanerFixture::write(l.dataHome + "/Owned/d", "x");
    load();
    const InstalledApp app = byName("Owned");
    ASSERT_EQ(app.leftovers.size(), 1);
    EXPECT_EQ(app.leftovers.value(0).path, l.dataHome + "/Owned");
    ASSERT_TRUE(giveAway(l.dataHome + "/Owned"));
    ASSERT_TRUE(giveAway(entry));
    const auto before = CleanerFixture::snapshot(f.root());

    // A leftover whose owner changed is reported as no longer in its place, while an entry in the
    // same state leaves nothing to move, so the two answers differ.
    EXPECT_EQ(trash(app, idsOf(app), false).message, l.dataHome + "/Owned is no longer where it was found; scan again");
    EXPECT_EQ(trash(app, {}, true).message, "Nothing of Owned can be moved");
    EXPECT_EQ(CleanerFixture::snapshot(f.root()), before);
}

}  // namespace
}  // namespace vantle
