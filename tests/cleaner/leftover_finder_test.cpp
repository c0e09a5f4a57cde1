#include "cleaner/leftover_finder.h"

#include "support/cleaner_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;

QStringList pathsOf(const QList<AppLeftover>& items) {
    QStringList paths;
    for (const AppLeftover& item : items) paths.append(item.path);
    return paths;
}

TEST(LeftoverFinder, LooksInEachPlaceByIdOrDisplayNameInOrder) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    const QString id = "org.example.Notes";
    CleanerFixture::fill(l.cacheHome + "/" + id, 3, 2000);
    CleanerFixture::write(l.configHome + "/" + id + "/settings.ini", "a=1");
    CleanerFixture::write(l.autostartFolder() + "/" + id + ".desktop", "[Desktop Entry]");
    CleanerFixture::write(l.dataHome + "/Notes Pro/db", QByteArray(9000, 'd'));
    CleanerFixture::write(l.stateHome + "/Notes Pro/log", "x");
    QDir().mkpath(l.flatpakAppData + "/" + id + "/data");
    // Found by the other key, or by nothing: not offered.
    CleanerFixture::write(l.dataHome + "/" + id + "/other", "x");
    CleanerFixture::write(l.cacheHome + "/Notes Pro/other", "x");

    const QList<AppLeftover> found = LeftoverFinder(l).findLeftovers(id, "Notes Pro");
    const QStringList labels{"Caches", "Preferences", "Preferences", "Application Support", "Application Support",
                             "Container"};
    ASSERT_EQ(found.size(), labels.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].label, labels[i]);
        EXPECT_EQ(found[i].id, found[i].path);
        EXPECT_GT(found[i].bytes, 0);
    }
    EXPECT_TRUE(found[0].path.endsWith("/.cache/" + id));
    EXPECT_TRUE(found[3].path.endsWith("/.local/share/Notes Pro"));
    EXPECT_GE(found[3].bytes, 9000);
    EXPECT_TRUE(LeftoverFinder(l).findLeftovers("org.example.None", "None").isEmpty());
}

TEST(LeftoverFinder, NeverOffersABaseASharedFolderOrAnythingOutsideItsBase) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    CleanerFixture::write(f.outside() + "/precious", "keep");
    // Items every name below would reach if names were taken as paths.
    for (const QString& base : {l.cacheHome, l.configHome, l.dataHome, l.stateHome, l.flatpakAppData}) {
        for (const char* shared : {"Trash", "applications", "autostart", "fonts", "keyrings", "flatpak"}) {
            CleanerFixture::write(base + "/" + shared + "/x", "x");
        }
    }
    CleanerFixture::link(f.outside(), l.cacheHome + "/org.example.Link");
    CleanerFixture::link("/", l.configHome + "/org.example.Root");
    CleanerFixture::write(l.dataHome + "/line\nbreak/x", "x");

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
            EXPECT_TRUE(QStringList({l.cacheHome, l.configHome, l.dataHome, l.stateHome, l.flatpakAppData,
                                     l.autostartFolder()})
                            .contains(parent))
                << item.path.toStdString();
        }
        EXPECT_EQ(names, c.expected) << c.id.toStdString();
    }
    // A link is measured as the link.
    EXPECT_LT(finder.findLeftovers("org.example.Root", "Root").value(0).bytes, 4097);
    for (const QString& path : {l.cacheHome, l.cacheHome + "/Trash", f.outside() + "/precious", QString("/"),
                                l.cacheHome + "/org.example.Link/precious", l.cacheHome + "/../.cache/x"}) {
        EXPECT_FALSE(finder.isOffered(path)) << path.toStdString();
    }
}

TEST(LeftoverFinder, ABaseThatIsALinkCountsWhereItLeads) {
    CleanerFixture f;
    CleanerLocations l = f.locations();
    const QString real = f.root() + "/real-cache";
    CleanerFixture::write(real + "/org.example.App/x", "x");
    l.cacheHome = f.root() + "/cache-link";
    CleanerFixture::link(real, l.cacheHome);
    const QList<AppLeftover> found = LeftoverFinder(l).findLeftovers("org.example.App", "App");
    EXPECT_EQ(pathsOf(found), QStringList{real + "/org.example.App"});
    // A base leading to "/" offers nothing.
    l.cacheHome = f.root() + "/root-link";
    CleanerFixture::link("/", l.cacheHome);
    EXPECT_TRUE(LeftoverFinder(l).findLeftovers("usr", "usr").isEmpty());
}

}  // namespace
}  // namespace vantle
