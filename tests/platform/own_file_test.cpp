#include "platform/own_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <initializer_list>
#include <utility>

namespace vantle::platform {
namespace {

using test::readFile;
using test::writeFile;

mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(OwnFile, ReplacesALinkInItsPlaceAndLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const QString target = dir.filePath("someone-elses.json");
    const QString path = dir.filePath("status.json");
    writeFile(target, "theirs");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    ASSERT_TRUE(QFile::link(target, path));

    ASSERT_TRUE(OwnFile::write(path, "ours", 0600));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFile(path), "ours");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(modeOf(target), 0640u);

    // A dangling link is replaced too, and nothing appears where it pointed.
    ::unlink(QFile::encodeName(path).constData());
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), path));
    ASSERT_TRUE(OwnFile::write(path, "again", 0644, OwnFile::Sync::no));
    EXPECT_EQ(readFile(path), "again");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"someone-elses.json", "status.json"}))
        << "no temporary file is left beside it";
}

TEST(OwnFile, AFailedWriteKeepsWhatWasThereAndLeavesNothingNew) {
    QTemporaryDir dir;
    const QString folderInPlace = dir.filePath("status.json");
    ASSERT_TRUE(QDir().mkpath(folderInPlace + "/inside"));
    EXPECT_FALSE(OwnFile::write(folderInPlace, "ours", 0600));
    EXPECT_TRUE(QFileInfo(folderInPlace + "/inside").isDir());
    EXPECT_FALSE(OwnFile::write(dir.filePath("missing/status.json"), "ours", 0600));
    const QString readOnly = dir.filePath("defaults.json");
    writeFile(readOnly, "the user's");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    EXPECT_EQ(OwnFile::write(readOnly, "ours", 0644).problem, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(readFile(readOnly), "the user's");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"defaults.json", "status.json"}));
}

// A buffered write that failed only at its flush once renamed an empty file
// over the good one: a full disk must be reported, the old bytes left whole.
TEST(OwnFile, AFullDiskIsReportedAndTheOldFileStaysWhole) {
    QTemporaryDir dir;
    test::FullDisk disk(dir.path());
    if (!disk.isMounted()) GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = dir.filePath("defaults.json");
    const QByteArray old = R"({"kelvas.kept":true})";
    const QByteArray larger(64 * 1024, 'n');
    for (const auto& [how, written] : std::initializer_list<std::pair<const char*, std::function<OwnFile::Written()>>>{
             {"synced", [&] { return OwnFile::write(path, larger, 0644); }},
             {"not synced", [&] { return OwnFile::write(path, larger, 0644, OwnFile::Sync::no); }},
         }) {
        SCOPED_TRACE(how);
        disk.makeRoom();
        writeFile(path, old);
        ASSERT_TRUE(disk.fill());
        const OwnFile::Written result = written();
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.problem, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({".filling", "defaults.json"}))
            << "no temporary file is left beside it";
    }
    disk.makeRoom();
    EXPECT_TRUE(OwnFile::write(path, larger, 0644).ok()) << "with room again, the same write lands";
    EXPECT_EQ(readFile(path), larger);
}

TEST(OwnFile, AppendsToItsFileAndReplacesALinkOrAFifoInItsPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kelvas.log");
    ASSERT_TRUE(OwnFile::append(path, "one\n", 0600));
    ASSERT_TRUE(OwnFile::append(path, "two\n", 0644));
    EXPECT_EQ(readFile(path), "one\ntwo\n");
    EXPECT_EQ(modeOf(path), 0600u) << "made once, with the mode of the first";

    const QString target = dir.filePath("someone-elses.txt");
    writeFile(target, "theirs");
    for (const auto& [what, place] : std::initializer_list<std::pair<const char*, std::function<bool()>>>{
             {"a link", [&] { return QFile::link(target, path); }},
             {"a FIFO", [&] { return test::makeFifo(path); }},
         }) {
        SCOPED_TRACE(what);
        ::unlink(QFile::encodeName(path).constData());
        ASSERT_TRUE(place());
        // Opening a FIFO nobody reads for writing would wait for ever.
        EXPECT_TRUE(OwnFile::append(path, "ours\n", 0600));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(path), "ours\n");
        EXPECT_EQ(readFile(target), "theirs");
    }

    const QString folderInPlace = dir.filePath("folder.log");
    ASSERT_TRUE(QDir().mkpath(folderInPlace));
    EXPECT_FALSE(OwnFile::append(folderInPlace, "ours", 0600));
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
}

TEST(OwnFile, AFolderOfItsOwnGetsItsModeAndALinkedOneKeepsItsTargets) {
    QTemporaryDir dir;
    const QString own = dir.filePath("data/Vantle/chat");
    ASSERT_TRUE(OwnFile::makeFolder(own, 0700));
    EXPECT_EQ(modeOf(own), 0700u);
    ::chmod(QFile::encodeName(own).constData(), 0755);
    ASSERT_TRUE(OwnFile::makeFolder(own, 0700));
    EXPECT_EQ(modeOf(own), 0700u);

    const QString elsewhere = dir.filePath("dotfiles/chat");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    const QString linked = dir.filePath("data/Vantle/linked");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    ASSERT_TRUE(OwnFile::makeFolder(linked, 0700));
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());

    writeFile(dir.filePath("data/Vantle/file"), "a file");
    EXPECT_FALSE(OwnFile::makeFolder(dir.filePath("data/Vantle/file"), 0700));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("data/Vantle/dangling")));
    EXPECT_FALSE(OwnFile::makeFolder(dir.filePath("data/Vantle/dangling"), 0700));
}

}  // namespace
}  // namespace vantle::platform
