/*
 * Tests the log file behind DeveloperModeStore: line layout, location, rotation, clearing,
 * recovery from unusable paths and order between threads. A call to log() hands the line to a
 * queue, and flushLog() waits for that queue, so the file is read after a flush. The fixture
 * begins with no logs folder and ends with logging off, because the store is shared by the whole
 * process. Tests that want just their own lines begin with turnOnWithoutItsLine().
 */
#include "settings/developer_mode_store.h"

#include "support/defaults_sandbox.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace vantle {
namespace {

// The full text of verbose.log, the note kept beside the log; it is 52 bytes long with its line
// feed.
const QByteArray kNote = "Vantle logging moved to kelvas.log (Enable Logging)\n";

QString logsPath(const QString& name) { return DeveloperModeStore::logsDirectory() + "/" + name; }

using test::readFile;
using test::writeFile;

// The message part of every line of the current log file.
QStringList loggedMessages() {
    // A line such as "2024-03-05T07:08:09Z  [app] x" comes out as "app|x". A line that does not
    // fit the layout is kept with a "malformed: " prefix, so a comparison fails and shows the
    // text.
    QStringList messages;
    static const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ  \[([^\]]*)\] (.*)$)");
    for (const QString& text : QString::fromUtf8(readFile(DeveloperModeStore::logFileURL())).split('\n')) {
        // The line feed that ends the file leaves an empty last piece after the split.
        if (text.isEmpty()) continue;
        const auto match = line.match(text);
        messages << (match.hasMatch() ? match.captured(1) + "|" + match.captured(2) : "malformed: " + text);
    }
    return messages;
}

class DiagnosticsLog : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // Work still queued by an earlier test could otherwise create the folder again after it is
        // removed.
        store().flushLog();
        QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
        // Handles the case where a plain file stands in place of the folder, as one of the tests
        // below arranges.
        QFile::remove(DeveloperModeStore::logsDirectory());
    }
    void TearDown() override {
        store().setVerboseLogging(false);
        // Lets pending lines finish before the sandbox they are written to goes away.
        store().flushLog();
        DefaultsSandbox::TearDown();
    }
    static DeveloperModeStore& store() { return DeveloperModeStore::shared(); }
    // Leaves logging on with no log file. The flush has to come before the removal, or the queued
    // "turned on" line could be written afterwards and show up in the test's list.
    static void turnOnWithoutItsLine() {
        store().setVerboseLogging(true);
        store().flushLog();
        QFile::remove(DeveloperModeStore::logFileURL());
    }
};

TEST(DiagnosticsLogFormat, LineLayout) {
    // The 654 milliseconds must vanish from the stamp: the second stays 09 and is not rounded up
    // to 10.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9, 654), Qt::UTC);
    struct Case {
        const char* name;
        QDateTime when;
        QString category, message, line;
    };
    // Category and text go in unescaped, so category "a b]" gives "[a b]]". In the last row the
    // same instant is held as 09:08:09 at two hours ahead of UTC, and still has to print as
    // 07:08:09Z.
    const Case cases[] = {
        {"plain", when, "monitor", "forceHighSampleRate=true",
         "2024-03-05T07:08:09Z  [monitor] forceHighSampleRate=true\n"},
        {"empty category", when, "", "x", "2024-03-05T07:08:09Z  [] x\n"},
        {"empty message", when, "app", "", "2024-03-05T07:08:09Z  [app] \n"},
        {"verbatim, several lines", when, "a b]", "one\ntwo [x] ü", "2024-03-05T07:08:09Z  [a b]] one\ntwo [x] ü\n"},
        {"local time shown in UTC", when.toOffsetFromUtc(2 * 3600), "app", "m", "2024-03-05T07:08:09Z  [app] m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeveloperModeStore::formatLogLine(c.when, c.category, c.message), c.line);
    }
}

TEST_F(DiagnosticsLog, LogsFolderIsTheStateFolder) {
    EXPECT_EQ(DeveloperModeStore::logsDirectory(), qEnvironmentVariable("XDG_STATE_HOME") + "/Vantle");
    EXPECT_EQ(DeveloperModeStore::logFileURL(), qEnvironmentVariable("XDG_STATE_HOME") + "/Vantle/kelvas.log");
}

TEST_F(DiagnosticsLog, NothingIsKeptWhileLoggingIsOff) {
    store().log("early", "app");
    store().flushLog();
    // With logging off not even the folder is made.
    EXPECT_FALSE(QFileInfo::exists(DeveloperModeStore::logsDirectory()));

    store().setVerboseLogging(true);
    store().log("later", "app");
    store().flushLog();
    // "early" is absent: a line logged while the switch is off is dropped, not held back until
    // logging starts.
    EXPECT_EQ(loggedMessages(), QStringList({"lifecycle|Enable Logging turned on", "app|later"}));
    EXPECT_EQ(readFile(logsPath("verbose.log")), kNote);
    EXPECT_EQ(QFileInfo(logsPath("verbose.log")).size(), 52) << "the whole note, one line feed, no BOM";

    store().setVerboseLogging(false);
    store().log("after", "app");
    store().flushLog();
    EXPECT_EQ(loggedMessages().size(), 2);
}

TEST_F(DiagnosticsLog, DefaultCategoryIsApp) {
    turnOnWithoutItsLine();
    store().log("copied");
    store().flushLog();
    EXPECT_EQ(loggedMessages(), QStringList({"app|copied"}));
}

TEST_F(DiagnosticsLog, RotatesOnceTheFileHasReachedFiveMiB) {
    turnOnWithoutItsLine();
    // 5 * 1024 * 1024 bytes. The size is compared before a line is written, and a file of exactly
    // this size already counts as full.
    const qint64 limit = 5242880;
    // At the limit: rotated before the line, the older generation replaced.
    writeFile(DeveloperModeStore::logFileURL(), QByteArray(limit, 'a'));
    writeFile(logsPath("kelvas.log.1"), "older generation\n");
    store().log("first", "app");
    store().flushLog();
    EXPECT_EQ(loggedMessages(), QStringList({"app|first"}));
    // The size shows that the full file was moved here over the short older one.
    EXPECT_EQ(QFileInfo(logsPath("kelvas.log.1")).size(), limit);
    // One older generation is kept; rotation does not number further.
    EXPECT_FALSE(QFileInfo::exists(logsPath("kelvas.log.2")));

    // One byte short: appended, and the file may pass the limit by one line.
    writeFile(DeveloperModeStore::logFileURL(), QByteArray(limit - 1, 'b'));
    writeFile(logsPath("kelvas.log.1"), "older generation\n");
    store().log("second", "app");
    store().flushLog();
    const QByteArray content = readFile(DeveloperModeStore::logFileURL());
    // The file had 5242879 bytes and the new line adds 35, which gives 5242914.
    EXPECT_GT(content.size(), limit);
    EXPECT_TRUE(content.endsWith("  [app] second\n"));
    EXPECT_EQ(readFile(logsPath("kelvas.log.1")), "older generation\n");
}

TEST_F(DiagnosticsLog, ClearStartsAFreshLogWithItsOwnLine) {
    store().setVerboseLogging(true);
    store().log("before", "app");
    writeFile(logsPath("kelvas.log.1"), "old\n");
    store().flushLog();
    // Written after the flush, so no pending work can replace it before the clear does.
    writeFile(logsPath("verbose.log"), "stale note\n");

    store().clearLogs();
    store().flushLog();
    // The old lines go first and the clear's own line is written to the new file, so "before" is
    // gone.
    EXPECT_EQ(loggedMessages(), QStringList({"lifecycle|logs cleared"}));
    EXPECT_FALSE(QFileInfo::exists(logsPath("kelvas.log.1")));
    EXPECT_EQ(readFile(logsPath("verbose.log")), kNote);

    // With logging off a clear leaves nothing behind.
    store().setVerboseLogging(false);
    store().clearLogs();
    store().flushLog();
    EXPECT_TRUE(QDir(DeveloperModeStore::logsDirectory()).isEmpty());
}

TEST_F(DiagnosticsLog, AFileDeletedByHandIsCreatedAgain) {
    turnOnWithoutItsLine();
    store().log("one", "app");
    store().flushLog();
    // The flush above makes sure "one" reached the file first. A file handle held open between
    // writes would go on writing to the deleted file, and "two" would be lost.
    QFile::remove(DeveloperModeStore::logFileURL());
    store().log("two", "app");
    store().flushLog();
    EXPECT_EQ(loggedMessages(), QStringList({"app|two"}));
}

TEST_F(DiagnosticsLog, UnwritablePlacesDropLinesSilently) {
    store().setVerboseLogging(true);
    store().flushLog();
    // A log path that cannot be opened for writing: the line is lost and the
    // place is never replaced by a file of one line.
    QFile::remove(DeveloperModeStore::logFileURL());
    // A folder at the log's own path makes opening it for writing fail.
    QDir().mkpath(DeveloperModeStore::logFileURL());
    store().log("dropped", "app");
    store().flushLog();
    EXPECT_TRUE(QFileInfo(DeveloperModeStore::logFileURL()).isDir());

    // A logs folder that cannot be created (a file stands in its place).
    QDir(DeveloperModeStore::logsDirectory()).removeRecursively();
    writeFile(DeveloperModeStore::logsDirectory(), "not a folder");
    store().log("dropped too", "app");
    store().flushLog();
    EXPECT_EQ(readFile(DeveloperModeStore::logsDirectory()), "not a folder");

    // Once the place is usable again, logging carries on.
    QFile::remove(DeveloperModeStore::logsDirectory());
    store().log("back", "app");
    store().flushLog();
    // A failed write does not stop later ones: logging resumes without being switched on again,
    // and the dropped lines do not come back.
    EXPECT_EQ(loggedMessages(), QStringList({"app|back"}));
}

TEST_F(DiagnosticsLog, TimeStampIsTheTimeOfTheCall) {
    turnOnWithoutItsLine();
    // Hold the queue so the write happens well after the call.
    DeveloperModeStore::logQueue().async([] { QThread::msleep(2500); });
    // Taken after the sleep was queued and just before log(), so the 2.5 seconds lie between this
    // moment and the write.
    const QDateTime called = QDateTime::currentDateTimeUtc();
    store().log("stamped", "app");
    store().flushLog();
    const QString line = QString::fromUtf8(readFile(DeveloperModeStore::logFileURL()));
    const QDateTime stamp = QDateTime::fromString(line.left(20), Qt::ISODate);
    ASSERT_TRUE(stamp.isValid()) << line.toStdString();
    // The stamp has whole seconds. A call at 10.9 s may show as 10, or as 11 if the second turns
    // in between, hence the margin of one second each way.
    EXPECT_LE(called.secsTo(stamp), 1);
    EXPECT_GE(called.secsTo(stamp), -1);
}

TEST_F(DiagnosticsLog, LinesFromTwoThreadsStayWholeAndInOrder) {
    turnOnWithoutItsLine();
    // Being constexpr, it can be read in the lambda without a capture.
    constexpr int kPerThread = 300;
    auto writer = [](const char* name) {
        for (int i = 0; i < kPerThread; ++i) DeveloperModeStore::shared().log(QString::number(i), name);
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    store().flushLog();
    // The number expected next from "a" and from "b". The two may interleave in any way, but the
    // numbers of one thread have to rise by one.
    int next[2] = {0, 0};
    const QStringList messages = loggedMessages();
    for (const QString& message : messages) {
        const QStringList parts = message.split('|');
        // A torn line would come back as "malformed: ..." and lack the two parts.
        ASSERT_EQ(parts.size(), 2) << message.toStdString();
        const int thread = parts[0] == "a" ? 0 : 1;
        EXPECT_EQ(parts[1].toInt(), next[thread]++);
    }
    // The loop cannot notice lines missing from the end; the totals can.
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
}

}  // namespace
}  // namespace vantle
