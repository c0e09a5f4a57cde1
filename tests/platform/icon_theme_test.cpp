/*
 * Tests how an icon theme's index is parsed, how well its folders fit a size, and which file a
 * lookup picks in the end. The first tests need no files: they parse index text or build Directory
 * values by hand. The others share a fixture that writes three themes into a temporary folder;
 * each test plants its icons there, then builds a lookup and compares the path it returns. An
 * empty path stands for no icon found.
 */
#include "platform/icon_theme_index.h"
#include "platform/icon_theme_lookup.h"

#include "support/fifo_guard.h"
#include "support/file_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

using Directory = IconThemeIndex::Directory;
using test::writeFile;

// Three folders survive. The others drop out for a missing section, for a Size that is absent,
// zero or 100000, or for a path that is absolute, has a ".." or has an empty part, even with a
// valid Size. 48x48/apps is listed under both keys and counts once. Among the parents, the path,
// the blank entry and the second Parent go, and the order stays.
TEST(IconThemeIndex, KeepsOnlyFoldersInsideTheThemeWithASize) {
    const auto index = IconThemeIndex::parse(R"(# a theme
[Icon Theme]
Name=Shiny
Inherits=../escape, Parent,, hicolor, Parent
Directories=48x48/apps,scalable/apps,noSize,zero,huge,../out,/abs,a/../b,missing,a//b
ScaledDirectories=48x48@2/apps,48x48/apps

[48x48/apps]
Size=48
Type=Fixed

[scalable/apps]
Size=128
Type=Scalable
MinSize=8
MaxSize=512

[48x48@2/apps]
Size=48
Scale=2

[noSize]
Type=Fixed
[zero]
Size=0
[huge]
Size=100000
[../out]
Size=48
[/abs]
Size=48
[a/../b]
Size=48
[a//b]
Size=48
)");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->inherits(), QStringList({"Parent", "hicolor"}));
    ASSERT_EQ(index->directories().size(), 3);
    const Directory& fixed = index->directories()[0];
    EXPECT_EQ(fixed.path, "48x48/apps");
    EXPECT_EQ(fixed.type, Directory::Type::fixed);
    const Directory& scalable = index->directories()[1];
    EXPECT_EQ(scalable.type, Directory::Type::scalable);
    EXPECT_EQ(scalable.minSize, 8);
    EXPECT_EQ(scalable.maxSize, 512);
    const Directory& scaled = index->directories()[2];
    EXPECT_EQ(scaled.path, "48x48@2/apps");
    EXPECT_EQ(scaled.scale, 2);
    // This section names no Type and no Threshold, so both values are the defaults.
    EXPECT_EQ(scaled.type, Directory::Type::threshold);
    EXPECT_EQ(scaled.threshold, 2);

    // Without an [Icon Theme] group there is no index at all, which differs from an index with no
    // folders.
    EXPECT_FALSE(IconThemeIndex::parse("[Desktop Entry]\nName=x\n"));
    EXPECT_FALSE(IconThemeIndex::parse(QByteArray()));
}

TEST(IconThemeIndex, StopsAtItsCaps) {
    QByteArray text = "[Icon Theme]\nInherits=";
    for (int i = 0; i < 20; ++i) text += "t" + QByteArray::number(i) + ",";
    text += "\nDirectories=";
    for (int i = 0; i < 600; ++i) text += "d" + QByteArray::number(i) + ",";
    text += "\n";
    // Each of the 600 folders gets a valid section, so nothing but the cap can shorten the list.
    for (int i = 0; i < 600; ++i) text += "[d" + QByteArray::number(i) + "]\nSize=16\n";
    const auto index = IconThemeIndex::parse(text);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->directories().size(), IconThemeIndex::kMaxDirectories);
    EXPECT_EQ(index->inherits().size(), IconThemeIndex::kMaxInherits);
}

// Distances are in real pixels, size times scale. The doubled folder holds 48-pixel icons, so
// asking for 24 at scale 1 is 24 away although the sizes agree. A scalable folder is measured from
// the nearer end of its range: 600 - 512 = 88. A threshold folder is measured from the edge of its
// band: 32 + 2 = 34, and 40 is 6 past that.
TEST(IconThemeIndex, DirectoriesMatchAndMeasureBySizeAndScale) {
    const Directory fixed{"f", 48, 1, Directory::Type::fixed, 48, 48, 2};
    const Directory scalable{"s", 128, 1, Directory::Type::scalable, 8, 512, 2};
    const Directory threshold{"t", 32, 1, Directory::Type::threshold, 32, 32, 2};
    const Directory doubled{"d", 24, 2, Directory::Type::fixed, 24, 24, 2};
    const struct {
        const char* name;
        Directory directory;
        int size, scale;
        bool matches;
        int distance;
    } rows[] = {
        {"fixed, its size", fixed, 48, 1, true, 0},
        {"fixed, smaller", fixed, 40, 1, false, 8},
        {"fixed, larger", fixed, 64, 1, false, 16},
        {"scalable, inside", scalable, 28, 1, true, 0},
        {"scalable, below", scalable, 4, 1, false, 4},
        {"scalable, above", scalable, 600, 1, false, 88},
        {"threshold, within", threshold, 34, 1, true, 0},
        {"threshold, past", threshold, 40, 1, false, 6},
        {"another scale never matches", doubled, 24, 1, false, 24},
        {"its own scale", doubled, 24, 2, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.directory.matches(row.size, row.scale), row.matches);
        EXPECT_EQ(row.directory.distance(row.size, row.scale), row.distance);
    }
}

// Two folders of themes, the user's and the system's, and loose pixmaps.
class IconThemeLookupTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The plain sizes have no Type, so they are threshold folders, and 48x48/apps fits 46 to
        // 50. The last entry would lead out of the icons folder and has a valid Size, so its path
        // is the sole ground for refusing it.
        writeFile(system("hicolor/index.theme"), R"([Icon Theme]
Name=Hicolor
Directories=16x16/apps,32x32/apps,48x48/apps,scalable/apps,../../escape

[16x16/apps]
Size=16
[32x32/apps]
Size=32
[48x48/apps]
Size=48
[scalable/apps]
Size=128
Type=Scalable
MinSize=8
MaxSize=512
[../../escape]
Size=48
)");
        // Fixed folders at 24 and 64 leave a gap: a request for 32 or 48 has no exact match in
        // this theme, which lets the tests set its nearest file against an exact one elsewhere.
        writeFile(system("Shiny/index.theme"), R"([Icon Theme]
Inherits=Parent,hicolor
Directories=24/apps,64/apps
[24/apps]
Size=24
Type=Fixed
[64/apps]
Size=64
Type=Fixed
)");
        // Inheriting back is no loop.
        writeFile(system("Parent/index.theme"),
                  "[Icon Theme]\nInherits=Shiny\nDirectories=apps/48\n"
                  "[apps/48]\nSize=48\nType=Fixed\n");
    }

    QString system(const QString& path) const { return root.path() + "/system/icons/" + path; }
    QString user(const QString& path) const { return root.path() + "/user/icons/" + path; }
    QString pixmap(const QString& path) const { return root.path() + "/system/pixmaps/" + path; }
    // The content doesn't matter, since the tests compare paths and don't load an image.
    void plant(const QString& path) { writeFile(path, "an icon"); }

    // The order of the folders is part of the test: the user's comes first, so its copy wins over
    // the system's in the same theme.
    IconThemeLookup lookup(const QString& theme) const {
        return IconThemeLookup(theme, {root.path() + "/user/icons", root.path() + "/system/icons"},
                               {root.path() + "/system/pixmaps"});
    }

    QTemporaryDir root;
};

TEST_F(IconThemeLookupTree, FindsTheThemesFileForTheSizeThenItsParentsThenHicolorThenPixmaps) {
    plant(system("Shiny/24/apps/exact.png"));
    plant(system("hicolor/32x32/apps/exact.png"));
    // Asked for at 32, this file is 32 pixels off while hicolor has an exact one. The theme's own
    // file must still win, as themes are tried in turn and not pooled by distance.
    plant(system("Shiny/64/apps/ownNearest.png"));
    plant(system("hicolor/32x32/apps/ownNearest.png"));
    plant(system("Shiny/24/apps/sizes.png"));
    plant(system("Shiny/64/apps/sizes.svg"));
    // Asked for at 32, both are 14 pixels off: 32 - 18 from the small folder's band and 46 - 32
    // from the large one's. The larger is taken.
    plant(system("hicolor/16x16/apps/tie.png"));
    plant(system("hicolor/48x48/apps/tie.png"));
    plant(system("Parent/apps/48/inherited.png"));
    plant(user("hicolor/48x48/apps/userOwn.png"));
    plant(system("hicolor/48x48/apps/userOwn.png"));
    // At 28 the 32-pixel folder misses by 2, as its band starts at 30, while the scalable one
    // covers 8 to 512 and fits exactly.
    plant(system("hicolor/32x32/apps/drawing.png"));
    plant(system("hicolor/scalable/apps/drawing.svg"));
    plant(pixmap("loose.xpm"));
    // Neither copy may be found: this folder is inside the theme but not in its index, and the
    // next is listed there by a path that leaves the theme.
    plant(system("hicolor/unlisted/outside.png"));
    plant(root.path() + "/system/escape/outside.png");  // where "../../escape" would lead
    // Opening a FIFO to read can block until someone writes. The search has to pass over it and go
    // on to the regular file in hicolor, though the FIFO sits in the folder of the exact size.
    ASSERT_TRUE(test::makeFifo(system("Shiny/24/apps/fifo.png")));
    plant(system("hicolor/48x48/apps/fifo.png"));
    ASSERT_TRUE(QDir().mkpath(system("Shiny/24/apps/folder.png")));
    ASSERT_TRUE(test::makeFifo(system("hicolor/48x48/apps/onlyFifo.png")));

    const struct {
        const char* name;
        const char* icon;
        int size;
        QString expected;
    } rows[] = {
        {"the theme's own size", "exact", 24, system("Shiny/24/apps/exact.png")},
        {"the theme's nearest before hicolor's exact", "ownNearest", 32, system("Shiny/64/apps/ownNearest.png")},
        {"the size asked for, not the first listed", "sizes", 64, system("Shiny/64/apps/sizes.svg")},
        {"as near, the larger", "tie", 32, system("hicolor/48x48/apps/tie.png")},
        {"an inherited theme", "inherited", 48, system("Parent/apps/48/inherited.png")},
        {"the user's folder first", "userOwn", 48, user("hicolor/48x48/apps/userOwn.png")},
        {"a drawing for any size", "drawing", 28, system("hicolor/scalable/apps/drawing.svg")},
        {"loose in pixmaps", "loose", 28, pixmap("loose.xpm")},
        {"a FIFO is passed over", "fifo", 24, system("hicolor/48x48/apps/fifo.png")},
        {"a folder is passed over", "folder", 24, QString()},
        {"only a FIFO", "onlyFifo", 48, QString()},
        {"outside the index", "outside", 48, QString()},
        {"nowhere", "absent", 48, QString()},
        {"a path, not a name", "../Shiny/24/apps/exact", 24, QString()},
        {"dot dot", "..", 24, QString()},
        {"empty", "", 24, QString()},
    };
    // One lookup answers all the rows, so a find must not be swayed by those before it.
    IconThemeLookup themes = lookup("Shiny");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(themes.find(row.icon, row.size), row.expected);
    }
}

// Shiny has the exact size for 24 and hicolor just a 48, so if any of these names were followed
// into Shiny the result would give it away.
TEST_F(IconThemeLookupTree, AnUnknownOrHostileThemeNameFallsBackToHicolor) {
    plant(system("hicolor/48x48/apps/app.png"));
    plant(system("Shiny/24/apps/app.png"));
    for (const QString theme : {"", "NoSuchTheme", "../system/icons/Shiny", "Shiny/.."}) {
        SCOPED_TRACE(theme.toStdString());
        EXPECT_EQ(lookup(theme).find("app", 24), system("hicolor/48x48/apps/app.png"));
    }
}

// Both the building and the finding run inside the guarded call, so a wait on the index is caught
// in either. The theme then counts as absent, and hicolor answers.
TEST_F(IconThemeLookupTree, AnIndexThatIsAFifoIsNoThemeAndNoWait) {
    const QString fifo = system("Fifo/index.theme");
    ASSERT_TRUE(test::makeFifo(fifo));
    plant(system("hicolor/48x48/apps/app.png"));
    QString found;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(fifo, [&] { found = lookup("Fifo").find("app", 48); }));
    EXPECT_EQ(found, system("hicolor/48x48/apps/app.png"));
}

}  // namespace
}  // namespace vantle::platform
