/*
 * Checks that reading a path ends either with the whole content of a regular file within the
 * caller's cap or with an error that names the reason. One table of paths goes through both
 * read(), which returns the bytes, and readPieces(), which hands them on as they pass, so the two
 * must agree. The table's reads go through readWithin(), so that one blocked on a FIFO fails the
 * test. The other tests cover the wording of problem() and the splitting into lines.
 */
#include "platform/untrusted_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/fifo_guard.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vantle::platform {
namespace {

using Error = UntrustedFile::Error;
using Links = UntrustedFile::Links;

using test::writeFile;

// A plain open of a FIFO for reading blocks until someone opens it for writing, and nobody here
// does. The read therefore runs under a helper that is told which FIFO to watch; a read that waits
// fails the expectation, and the caller goes on with whatever contents holds.
UntrustedFile::Contents readWithin(const QString& fifo, const std::function<UntrustedFile::Contents()>& read) {
    UntrustedFile::Contents contents;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(fifo, [&] { contents = read(); })) << "the read waited on the FIFO";
    return contents;
}

TEST(UntrustedFile, OnlyARegularFileWithinTheCapIsRead) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    writeFile(folder + "/small", "Name=Files\n");
    writeFile(folder + "/at-cap", QByteArray(64, 'x'));
    writeFile(folder + "/past-cap", QByteArray(65, 'x'));
    writeFile(folder + "/empty", "");
    {
        QFile sparse(folder + "/huge");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // 1 << 32 is one more than 32 bits can hold: a size cut to 32 bits would be 0 and pass for
        // an empty file within the cap.
        ASSERT_TRUE(sparse.resize(qint64(1) << 32));  // costs no disk; must cost no memory either
    }
    ASSERT_TRUE(test::makeFifo(folder + "/fifo"));
    ASSERT_TRUE(QFile::link(folder + "/small", folder + "/link"));
    ASSERT_TRUE(QFile::link(folder + "/fifo", folder + "/link-to-fifo"));
    ASSERT_TRUE(QFile::link(folder + "/gone", folder + "/dangling"));
    // /dev/zero has no size to compare with the cap and no end to reach, so the type has to
    // decide: the row expects notRegular, not tooLarge.
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "/link-to-device"));
    QDir().mkpath(folder + "/folder");

    // The cap is 64 for every row: at-cap has 64 bytes and is read, past-cap has 65 and is
    // refused. Links::refuse judges the link and not its target, so the dangling one is isLink
    // there but absent when followed.
    const struct {
        const char* name;
        Links links;
        Error error;
        QByteArray bytes;
    } rows[] = {
        {"small", Links::follow, Error::none, "Name=Files\n"},
        {"at-cap", Links::follow, Error::none, QByteArray(64, 'x')},
        {"empty", Links::follow, Error::none, ""},
        {"past-cap", Links::follow, Error::tooLarge, {}},
        {"huge", Links::follow, Error::tooLarge, {}},
        {"missing", Links::follow, Error::absent, {}},
        {"missing/below", Links::follow, Error::absent, {}},
        {"small/below", Links::follow, Error::absent, {}},
        {"fifo", Links::follow, Error::notRegular, {}},
        {"link-to-fifo", Links::follow, Error::notRegular, {}},
        {"link-to-device", Links::follow, Error::notRegular, {}},
        {"folder", Links::follow, Error::notRegular, {}},
        {"link", Links::follow, Error::none, "Name=Files\n"},
        {"link", Links::refuse, Error::isLink, {}},
        {"link-to-fifo", Links::refuse, Error::isLink, {}},
        {"dangling", Links::follow, Error::absent, {}},
        {"dangling", Links::refuse, Error::isLink, {}},
        {"small", Links::refuse, Error::none, "Name=Files\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.links == Links::refuse ? " (no links)" : ""));
        const QString path = folder + '/' + row.name;
        const auto contents = readWithin(folder + "/fifo", [&] { return UntrustedFile::read(path, 64, row.links); });
        EXPECT_EQ(contents.error, row.error);
        EXPECT_EQ(contents.bytes, row.bytes);
        EXPECT_EQ(contents.ok(), row.error == Error::none);
        EXPECT_EQ(contents.problem(64).isEmpty(), row.error == Error::none);

        // Read as it passes, by the same rules.
        QByteArray pieces;
        const auto streamed = readWithin(folder + "/fifo", [&] {
            return UntrustedFile::readPieces(
                path, 64, [&](QByteArrayView piece) { pieces += piece; }, row.links);
        });
        EXPECT_EQ(streamed.error, row.error);
        // Holds for refusals too: past-cap must not hand on a first piece before its size is found
        // too large.
        EXPECT_EQ(pieces, row.bytes);
    }
}

TEST(UntrustedFile, ARefusalSaysWhyAndAnUnopenableFileKeepsItsSystemError) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeFifo(dir.path() + "/fifo"));
    EXPECT_EQ(UntrustedFile::read(dir.path() + "/fifo", 10).problem(10), "is not a regular file");
    writeFile(dir.path() + "/big", QByteArray(3000, 'x'));
    EXPECT_EQ(UntrustedFile::read(dir.path() + "/big", 2048).problem(2048), "is larger than 2 KB");
    // problem() words its text from the cap it is given, not from the one the read used: the same
    // 3000 bytes are here called larger than 4 MB. A caller has to pass the cap it read with.
    EXPECT_EQ(UntrustedFile::read(dir.path() + "/big", 2048).problem(4 << 20), "is larger than 4 MB");

    // Root reads a file of mode 0000 anyway; a path through a file is refused for everyone.
    writeFile(dir.path() + "/plain", "x");
    const auto through = UntrustedFile::read(dir.path() + "/plain/x", 10);
    EXPECT_EQ(through.error, Error::absent);
    // A name of 300 bytes is longer than Linux file systems commonly allow, and that fails for
    // root as well.
    const auto tooLong = UntrustedFile::read(dir.path() + '/' + QString(300, 'n'), 10);
    EXPECT_EQ(tooLong.error, Error::unreadable);
    EXPECT_EQ(tooLong.systemError, ENAMETOOLONG);
    EXPECT_TRUE(tooLong.problem(10).startsWith("cannot be read: "));
}

TEST(UntrustedFile, LinesArriveOneAtATimeWithLongOnesInPieces) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/list";
    // Lines that straddle the reader's chunks, a long line and no final newline.
    QByteArray text;
    QList<QByteArray> expected;
    for (int i = 0; i < 20000; ++i) {
        // The longest of these lines has 43 bytes, below the limit of 100 per piece, so each
        // arrives whole. Together they stay under the 1 << 20 cap of the first read.
        const QByteArray line = "/usr/share/applications/entry-" + QByteArray::number(i) + ".desktop";
        text += line + '\n';
        expected.append(line);
    }
    // 250 bytes arrive as 100, 100 and 50, with nothing to mark them as one line.
    text += QByteArray(250, 'a') + '\n';
    expected << QByteArray(100, 'a') << QByteArray(100, 'a') << QByteArray(50, 'a');
    text += "\n";
    expected << QByteArray();
    text += "last";
    expected << "last";
    writeFile(path, text);

    QList<QByteArray> lines;
    const auto outcome = UntrustedFile::readLines(path, 1 << 20, 100,
                                                  [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(lines, expected);

    lines.clear();
    // One byte less than the file needs is already too little. Whether some lines arrive before
    // the refusal is left open here.
    const auto capped = UntrustedFile::readLines(path, text.size() - 1, 100,
                                                 [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    EXPECT_EQ(capped.error, Error::tooLarge);

    ASSERT_TRUE(test::makeFifo(dir.path() + "/fifo"));
    const auto fifo = readWithin(dir.path() + "/fifo", [&] {
        return UntrustedFile::readLines(dir.path() + "/fifo", 1 << 20, 100, [](QByteArrayView) {});
    });
    EXPECT_EQ(fifo.error, Error::notRegular);
}

}  // namespace
}  // namespace vantle::platform
