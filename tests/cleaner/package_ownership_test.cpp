/*
 * Checks which desktop entries count as a package's own, judged by the path lists in one folder.
 * The tests read that folder with PackageOwnership::read() and then put full entry paths to
 * ownsEntry().
 */
#include "cleaner/package_ownership.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// A failed ASSERT here leaves this helper only, and the test goes on. The file closes on return,
// so its text is on disk before the folder is read.
void writeList(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A path is owned if it stands in a file ending in .list, lies in an applications folder and ends
// in .desktop. Each false row breaks one of these conditions.
TEST(PackageOwnership, OwnsTheApplicationEntriesOfEveryList) {
    QTemporaryDir dir;
    writeList(dir, "editor.list",
              "/.\n/usr/share/applications/editor.desktop\n/usr/share/doc/editor/readme.desktop\n"
              "/usr/share/applications/template.desktop.in\n/usr/share/applications/last.desktop");
    writeList(dir, "viewer.list", "/usr/local/share/applications/viewer.desktop\n");
    writeList(dir, "notes.txt", "/usr/share/applications/not-a-list.desktop\n");
    const PackageOwnership owned = PackageOwnership::read(dir.path());

    const struct {
        const char* entry;
        bool owned;
    } cases[] = {
        {"/usr/share/applications/editor.desktop", true},
        // The last line of a list, with no line end.
        {"/usr/share/applications/last.desktop", true},
        {"/usr/local/share/applications/viewer.desktop", true},
        {"/usr/share/doc/editor/readme.desktop", false},
        {"/usr/share/applications/template.desktop.in", false},
        {"/usr/share/applications/not-a-list.desktop", false},
    };
    for (const auto& c : cases) EXPECT_EQ(owned.ownsEntry(QString::fromUtf8(c.entry)), c.owned) << c.entry;
}

// Reading a missing folder gives a usable object that answers false.
TEST(PackageOwnership, AMissingFolderOwnsNothing) {
    QTemporaryDir dir;
    const PackageOwnership owned = PackageOwnership::read(dir.filePath("absent"));
    EXPECT_FALSE(owned.ownsEntry("/usr/share/applications/editor.desktop"));
}

}  // namespace
}  // namespace vantle
