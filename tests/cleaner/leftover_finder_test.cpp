/*
 * Checks which files and folders are offered as an application's leftovers, given its id and its
 * display name. The tests build a home folder in a CleanerFixture, plant items under the bases
 * named by CleanerLocations, and ask a LeftoverFinder for the list; several also put single paths
 * to isOffered(). The two answers have to agree: whatever findLeftovers() lists must pass
 * isOffered(), while bases, shared folders and places outside a base must fail it. Tests that
 * redirect a base change a copy of the locations first and build the finder from that copy.
 */
#include "cleaner/leftover_finder.h"

#include "support/cleaner_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;

// Keeps the order of the items, so comparing the result checks order as well as content.
QStringList pathsOf(const QList<AppLeftover>& items) {
    QStringList paths;
    for (const AppLeftover& item : items) paths.append(item.path);
    return paths;
}

// The id is the key in the cache, config, autostart and Flatpak places, the display name in the
// data and state places. Six planted items match their place's key; two more lie under the wrong
// key and must stay out of the list.
TEST(LeftoverFinder, LooksInEachPlaceByIdOrDisplayNameInOrder) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    const QString id = "org.example.Notes";
    CleanerFixture::fill(l.cacheHome + "/" + id, 3, 2000);
    CleanerFixture::write(l.configHome + "/" + id + "/settings.ini", "a=1");
    CleanerFixture::write(l.autostartFolder() + "/" + id + ".desktop", "[Desktop Entry]");
    CleanerFixture::write(l.dataHome + "/Notes Pro/db", QByteArray(9000, 'd'));
    CleanerFixture::write(l.stateHome + "/Notes Pro/log", "x");
    // Holds nothing but an empty folder, yet its size must still come out above zero below.
    QDir().mkpath(l.flatpakAppData + "/" + id + "/data");
    // Found by the other key, or by nothing: not offered.
    CleanerFixture::write(l.dataHome + "/" + id + "/other", "x");
    CleanerFixture::write(l.cacheHome + "/Notes Pro/other", "x");

    const QList<AppLeftover> found = LeftoverFinder(l).findLeftovers(id, "Notes Pro");
    // The config folder and the autostart entry share one label, as do the data and state folders,
    // so six results carry four different labels.
    const QStringList labels{"Caches",   "Preferences", "Preferences", "Application Support", "Application Support",
                             "Container"};
    // Stops the test on a wrong count, because the loop indexes labels by positions in found and a
    // longer list would read past its end.
    ASSERT_EQ(found.size(), labels.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].label, labels[i]);
        EXPECT_EQ(found[i].id, found[i].path);
        EXPECT_GT(found[i].bytes, 0);
    }
    EXPECT_TRUE(found[0].path.endsWith("/.cache/" + id));
    EXPECT_TRUE(found[3].path.endsWith("/.local/share/Notes Pro"));
    // A lower bound, since a size may count whole blocks and the folder itself: in blocks of 4096,
    // the 9000 bytes of db take three, or 12288 bytes.
    EXPECT_GE(found[3].bytes, 9000);
    EXPECT_TRUE(LeftoverFinder(l).findLeftovers("org.example.None", "None").isEmpty());
}

// Every name in the table is tried as an id and as a display name against bases where the shared
// names do exist, so an empty result comes from a refusal and not from a missing folder.
TEST(LeftoverFinder, NeverOffersABaseASharedFolderOrAnythingOutsideItsBase) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    CleanerFixture::write(f.outside() + "/precious", "keep");
    // Items every name below would reach if names were taken as paths.
    for (const QString& base : {l.cacheHome, l.configHome, l.dataHome, l.stateHome, l.flatpakAppData}) {
        // Planted in every base, so a row fails whichever base its id or name is looked up in.
        for (const char* shared : {"Trash", "applications", "autostart", "fonts", "keyrings", "flatpak", "dconf",
                                   "gtk-3.0", "gtk-4.0", "pulse", "pipewire", "environment.d", "kwalletd", "kwalletrc",
                                   "gnome-shell", "kdeglobals", "xdg-desktop-portal", "systemd"}) {
            CleanerFixture::write(base + "/" + shared + "/x", "x");
        }
    }
    // The link itself is one name inside a base, so it may be offered; what it leads to may not.
    CleanerFixture::link(f.outside(), l.cacheHome + "/org.example.Link");
    CleanerFixture::link("/", l.configHome + "/org.example.Root");
    CleanerFixture::write(l.dataHome + "/line\nbreak/x", "x");

    // Rows with an empty list must offer nothing: dots, empty strings, shared names in several
    // spellings, and names holding a slash. The last three rows show that a link, or a name with a
    // line break, is still offered under its own name.
    const struct {
        QString id;
        QString name;
        QStringList expected;  // file names of what is offered
    } cases[] = {
        {"..", "..", {}},
        {".", ".", {}},
        {"", "", {}},
        {"Trash", "Trash", {}},
        {"applications", "Applications", {}},
        {"autostart", "AUTOSTART", {}},
        {"fonts", "Fonts", {}},
        {"keyrings", "Keyrings", {}},
        {"flatpak", "flatpak", {}},
        {"dconf", "dconf", {}},
        {"gtk-3.0", "GTK-4.0", {}},
        {"pulse", "PipeWire", {}},
        {"environment.d", "systemd", {}},
        {"kwalletd", "kwalletrc", {}},
        {"gnome-shell", "kdeglobals", {}},
        {"xdg-desktop-portal", "xdg-desktop-portal", {}},
        {"../outside", "../../outside", {}},
        {"a/b", "/", {}},
        {"org.example.Link", "Link", {"org.example.Link"}},
        {"org.example.Root", "Root", {"org.example.Root"}},
        {"org.example.Lines", "line\nbreak", {"line\nbreak"}},
    };
    const LeftoverFinder finder(l);
    for (const auto& c : cases) {
        const QList<AppLeftover> found = finder.findLeftovers(c.id, c.name);
        QStringList names;
        for (const AppLeftover& item : found) {
            names.append(item.path.section(u'/', -1));
            EXPECT_TRUE(finder.isOffered(item.path));
            // Each is one name right inside a base.
            const QString parent = item.path.left(item.path.lastIndexOf(u'/'));
            EXPECT_TRUE(
                QStringList({l.cacheHome, l.configHome, l.dataHome, l.stateHome, l.flatpakAppData, l.autostartFolder()})
                    .contains(parent))
                << item.path.toStdString();
        }
        EXPECT_EQ(names, c.expected) << c.id.toStdString();
    }
    // A link is measured as the link.
    EXPECT_LT(finder.findLeftovers("org.example.Root", "Root").value(0).bytes, 4097);
    // The places that must be refused: a base itself, a shared folder in it, a file outside, the
    // root, a path that passes through a link, and one that leaves the cache folder by ".." and
    // comes back.
    for (const QString& path : {l.cacheHome, l.cacheHome + "/Trash", f.outside() + "/precious", QString("/"),
                                l.cacheHome + "/org.example.Link/precious", l.cacheHome + "/../.cache/x"}) {
        EXPECT_FALSE(finder.isOffered(path)) << path.toStdString();
    }
}

TEST(LeftoverFinder, ABaseThatIsALinkCountsWhereItLeadsInTheHomeFolderOnly) {
    CleanerFixture f;
    CleanerLocations l = f.locations();
    const QString real = l.home + "/real-cache";
    CleanerFixture::write(real + "/org.example.App/x", "x");
    l.cacheHome = l.home + "/cache-link";
    CleanerFixture::link(real, l.cacheHome);
    const QList<AppLeftover> found = LeftoverFinder(l).findLeftovers("org.example.App", "App");
    // The offered path is spelled through the real folder, not through the link that the base
    // names.
    EXPECT_EQ(pathsOf(found), QStringList{real + "/org.example.App"});
    // A base leading to "/", or out of the home folder (XDG_CONFIG_HOME=/etc), offers nothing.
    l.cacheHome = l.home + "/root-link";
    CleanerFixture::link("/", l.cacheHome);
    // The id and name are "usr" because that folder exists under "/": the empty answer is then due
    // to where the base leads.
    EXPECT_TRUE(LeftoverFinder(l).findLeftovers("usr", "usr").isEmpty());
    CleanerFixture::write(f.outside() + "/etc/org.example.App/x", "x");
    // The same outside folder is reached twice, once named directly and once through a link inside
    // the home folder. Each round starts from fresh locations, so the redirected cache base above
    // plays no part.
    for (const QString& base : {f.outside() + "/etc", l.home + "/etc-link"}) {
        CleanerLocations elsewhere = f.locations();
        elsewhere.configHome = base;
        if (base.endsWith("-link")) CleanerFixture::link(f.outside() + "/etc", base);
        EXPECT_TRUE(LeftoverFinder(elsewhere).findLeftovers("org.example.App", "App").isEmpty()) << base.toStdString();
        EXPECT_FALSE(LeftoverFinder(elsewhere).isOffered(f.outside() + "/etc/org.example.App"));
    }
}

// With the data base set to the home folder, every display name could match a personal folder
// there. Those folders must be refused whether they are known by their usual name or through
// user-dirs.dirs.
TEST(LeftoverFinder, NeverOffersTheUsersOwnFoldersWhenABaseIsTheHomeFolder) {
    CleanerFixture f;
    CleanerLocations l = f.locations();
    // XDG_DATA_HOME=$HOME, and user-dirs.dirs moving Downloads.
    l.dataHome = l.home;
    // Covers both ways of writing a folder, relative to $HOME and as a full path. The file has to
    // be in place before the finder is built.
    CleanerFixture::write(l.configHome + "/user-dirs.dirs",
                          "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n"
                          "XDG_MUSIC_DIR=\"" +
                              l.home.toUtf8() + "/Sound\"\n");
    for (const char* folder : {"Documents", "Downloads", "Incoming", "Sound", "Desktop", "Pictures", "Notes"}) {
        CleanerFixture::write(l.home + "/" + folder + "/x", "x");
    }
    const LeftoverFinder finder(l);
    for (const char* name : {"Documents", "Incoming", "Sound", "Desktop", "Pictures"}) {
        EXPECT_TRUE(finder.findLeftovers("org.example.App", name).isEmpty()) << name;
        EXPECT_FALSE(finder.isOffered(l.home + "/" + name)) << name;
    }
    // An application's own folder there is still its own.
    EXPECT_EQ(pathsOf(finder.findLeftovers("org.example.Notes", "Notes")), QStringList{l.home + "/Notes"});
}

}  // namespace
}  // namespace vantle
