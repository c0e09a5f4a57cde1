/*
 * Checks the reading of small files that change under the reader, as those in /proc do, and the
 * text helpers that take such content apart. One ProcFile is read again and again while its file
 * grows, shrinks, vanishes or is replaced, and must give the present content each time. The group
 * test counts open descriptors to see how many files stay open between reads. The text helpers eat
 * their input from the front, so what remains after each call is checked as well as the value.
 */
#include "platform/proc_file.h"
#include "platform/proc_file_group.h"
#include "support/file_bytes.h"
#include "support/open_files.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace vantle::platform {
namespace {

using test::writeFile;

// The same object is kept throughout, since the faults looked for come from what an earlier read
// left in its buffer or descriptor.
TEST(ProcFile, SeesNewContentOnEveryRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("stat");
    writeFile(path, "first version\n");
    ProcFile file(path);
    EXPECT_EQ(file.read(), "first version\n");

    // Longer than the 4 KiB starting buffer, like /proc/stat on a large machine.
    const std::string large(10000, 'x');
    writeFile(path, QByteArray::fromStdString(large));
    EXPECT_EQ(file.read(), large);

    // Shrinking must not leave the old tail behind.
    writeFile(path, "short\n");
    EXPECT_EQ(file.read(), "short\n");
}

TEST(ProcFile, FollowsAFileThatVanishesAndComesBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mm_stat");
    // Made before the file exists: construction must not need it, and a missing file reads as
    // empty.
    ProcFile file(path);
    EXPECT_TRUE(file.read().empty()) << "not there yet";

    writeFile(path, "1 2 3\n");
    EXPECT_EQ(file.read(), "1 2 3\n");

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(file.read().empty()) << "a removed file must not keep answering";

    writeFile(path, "4 5 6\n");
    EXPECT_EQ(file.read(), "4 5 6\n");
}

// A missing kernel file is asked for again only after a while; a fixture's
// (any other file system) at every read, as the test above holds.
TEST(ProcFile, AMissingFileIsTheKernelsToMakeOnlyUnderProcAndSys) {
    QTemporaryDir dir;
    // Only the start of the path decides. A doubled slash still counts as the root, while "sys"
    // further down, as in a fixture tree, or in a relative path does not.
    const struct {
        QString path;
        bool kernel;
    } cases[] = {
        {"/sys/class/no-such-class-here/card0/device/gpu_busy_percent", true},
        {"//sys/class/no-such-class-here", true},
        {"/proc/999999999/stat", true},
        {dir.filePath("sys/class/drm"), false},
        {dir.filePath("missing"), false},
        {"/no-such-root-here/sys/class/drm", false},
        {"relative/sys/file", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ProcFile::isKernelPath(c.path), c.kernel) << c.path.toStdString();
}

TEST(ProcFile, FollowsAFileReplacedByRename) {
    QTemporaryDir dir;
    const QString path = dir.filePath("uptime");
    writeFile(path, "10.00 20.00\n");
    ProcFile file(path);
    // This read matters: the object may now hold the old file open. After the rename that
    // descriptor would still lead to the old content, so the next read has to notice that the name
    // stands for another file.
    EXPECT_EQ(file.read(), "10.00 20.00\n");

    writeFile(dir.filePath("uptime.new"), "11.00 21.00\n");
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("uptime.new")).constData(), QFile::encodeName(path).constData()),
              0);
    EXPECT_EQ(file.read(), "11.00 21.00\n");
}

TEST(ProcFile, KernelFilesAreReadWhole) {
    // /proc/self/status is generated on each read and often exceeds one page.
    ProcFile file("/proc/self/status");
    // A view copies nothing, so the checks on it all come before the next read() of the same
    // object.
    const std::string_view first = file.read();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.substr(0, 5), "Name:");
    EXPECT_EQ(first.back(), '\n');
    EXPECT_NE(first.find("VmRSS:"), std::string_view::npos);
    EXPECT_EQ(file.read().substr(0, 5), "Name:") << "the second read starts again at the top";
}

// More files than stay open: the first 32 opened keep their descriptors, the
// rest are opened for each read; a place let go is taken by the next opened.
TEST(ProcFileGroup, KeepsAFewFilesOpenAndAPlaceLetGoGoesToTheNextOpened) {
    QTemporaryDir dir;
    // 40 files against 32 places leave 8, zone32 to zone39, that are opened for each read.
    constexpr int kFiles = 40;
    const auto path = [&dir](int i) { return dir.filePath(QString("zone%1").arg(i)); };
    std::vector<ProcFile> files;
    {
        // The group ends with this block while the files made from it live on in the vector, so
        // they must keep alive whatever they share.
        const ProcFileGroup group;
        for (int i = 0; i < kFiles; ++i) {
            writeFile(path(i), QByteArray::number(i));
            files.push_back(group.file(path(i)));
        }
    }
    const auto readAll = [&files] {
        for (size_t i = 0; i < files.size(); ++i) files[i].read();
    };
    readAll();
    EXPECT_EQ(test::openFilesUnder(dir.path()), 32) << "the group may outlive its maker";
    writeFile(path(kFiles - 1), "new");
    EXPECT_EQ(files.back().read(), "new") << "one opened for each read sees each change";

    // zone0 held a place. Reading it once while it is missing frees that place, and in the next
    // round zone32 is the first without one, so the count returns to 32.
    ASSERT_TRUE(QFile::remove(path(0)));
    EXPECT_TRUE(files.front().read().empty());
    readAll();
    EXPECT_EQ(test::openFilesUnder(dir.path()), 32) << "the gone file's place is taken";

    // Files that go let their places go.
    while (files.size() > 20) files.pop_back();
    readAll();
    // zone0 to zone19 are left, and zone0 has no file, which makes 19.
    EXPECT_EQ(test::openFilesUnder(dir.path()), 19) << "all but the gone one";
    files.clear();
    EXPECT_EQ(test::openFilesUnder(dir.path()), 0);
}

TEST(ProcText, NextLineSplitsWithoutNewlines) {
    // The view is moved past each line as it is returned. An empty line in the middle counts as a
    // line, and the last one needs no newline.
    std::string_view rest = "cpu0 1\n\ncpu1 2\nlast";
    EXPECT_EQ(text::nextLine(rest), "cpu0 1");
    EXPECT_EQ(text::nextLine(rest), "");
    EXPECT_EQ(text::nextLine(rest), "cpu1 2");
    EXPECT_EQ(text::nextLine(rest), "last");
    EXPECT_TRUE(rest.empty());

    rest = "only\n";
    EXPECT_EQ(text::nextLine(rest), "only");
    EXPECT_TRUE(rest.empty()) << "a final newline yields no extra empty line";
}

TEST(ProcText, ParseUnsigned) {
    struct Case {
        std::string_view input;
        bool ok;
        unsigned long long value;
        std::string_view restAfter;
    };
    // Blanks and tabs before the number are skipped but a newline is not, so a missing field can't
    // be filled from the next line. The largest value accepted is 2^64 - 1; one more is refused
    // and not wrapped to 0.
    const Case cases[] = {
        {" \t 42 kB", true, 42, " kB"},
        {"18446744073709551615", true, 18446744073709551615ULL, ""},
        {"18446744073709551616", false, 0, ""},  // overflow is no number
        {"-1", false, 0, ""},
        {"kB", false, 0, ""},
        {"", false, 0, ""},
        {"\n7", false, 0, ""},  // a newline ends the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        std::string_view rest = c.input;
        unsigned long long value = 0;
        ASSERT_EQ(text::parseUnsigned(rest, value), c.ok);
        // After a failure neither the value nor the rest is looked at, so callers have no promise
        // about them.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(rest, c.restAfter);
        }
    }
}

TEST(ProcText, ParseDoubleAndTrimmed) {
    std::string_view rest = "  0.52 0.58";
    double value = 0;
    ASSERT_TRUE(text::parseDouble(rest, value));
    EXPECT_DOUBLE_EQ(value, 0.52);
    // The space before the next number stays in the rest, which suits repeated calls because
    // leading blanks are skipped.
    EXPECT_EQ(rest, " 0.58");
    std::string_view garbage = "x1.0";
    EXPECT_FALSE(text::parseDouble(garbage, value));

    EXPECT_EQ(text::trimmed(" \tIntel\r\n"), "Intel");
    EXPECT_EQ(text::trimmed(" \n\t"), "");
}

}  // namespace
}  // namespace vantle::platform
