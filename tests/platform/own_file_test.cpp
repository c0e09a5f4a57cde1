/*
 * Drives the calls that write, append to and make folders for the program's own files against real
 * files in a temporary folder, then looks at what is on disk. Content, modes, links and whole
 * folder listings are compared, so a leftover beside the file shows up as surely as a wrong byte.
 * Two tests fork: one kills writers at random moments, the other lets a child hold a lock, and
 * both then watch what later writes clear away. The parts that need a full disk or root skip
 * themselves where they can't have them.
 */
#include "platform/own_file.h"

#include "platform/user_defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/open_files.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <random>
#include <thread>
#include <utility>

namespace vantle::platform {
namespace {

using test::modeOf;
using test::readFile;
using test::writeFile;

// Hidden is needed because the temporary names start with a dot, and System because QDir otherwise
// leaves out dangling links and FIFOs. Without them a leftover could go unseen. QDir sorts by name
// unless told otherwise, so callers can compare the result with a fixed list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The process's umask for the scope.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the one before it, which the destructor puts back. The
    // mask belongs to the whole process, so a test that left it changed would alter the modes of
    // files made by later tests.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(OwnFile, ReplacesALinkInItsPlaceAndLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const QString target = dir.filePath("someone-elses.json");
    const QString path = dir.filePath("status.json");
    writeFile(target, "theirs");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    ASSERT_TRUE(QFile::link(target, path));

    // The mode asked for, 0600, differs from the target's 0640, so a chmod that went through the
    // link would show in the target's mode just as a write through it would show in its bytes.
    ASSERT_TRUE(OwnFile::write(path, "ours", 0600));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFile(path), "ours");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(modeOf(target), 0640u);

    // A dangling link is replaced too, and nothing appears where it pointed.
    ::unlink(QFile::encodeName(path).constData());
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), path));
    // This second round also covers the path without syncing, which has to replace a link in the
    // same way.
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
    // The folder in the way is not empty, so the check on "inside" proves that it was neither
    // removed nor swapped for a file.
    ASSERT_TRUE(QDir().mkpath(folderInPlace + "/inside"));
    EXPECT_FALSE(OwnFile::write(folderInPlace, "ours", 0600));
    EXPECT_TRUE(QFileInfo(folderInPlace + "/inside").isDir());
    EXPECT_FALSE(OwnFile::write(dir.filePath("missing/status.json"), "ours", 0600));
    const QString readOnly = dir.filePath("defaults.json");
    writeFile(readOnly, "the user's");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // Replacing a name needs write permission on the folder alone, which the test has, so a
    // refusal with EACCES must come from the mode of the file itself. The problem text is the
    // system's own message for that error.
    EXPECT_EQ(OwnFile::write(readOnly, "ours", 0644).problem, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(readFile(readOnly), "the user's");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"defaults.json", "status.json"}));
}

// A buffered write that failed only at its flush once renamed an empty file
// over the good one: a full disk must be reported, the old bytes left whole.
TEST(OwnFile, AFullDiskIsReportedAndTheOldFileStaysWhole) {
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the folder it was given still exists.
    test::FullDisk disk(dir.path());
    if (!disk.isMounted()) GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = dir.filePath("defaults.json");
    const QByteArray old = R"({"kelvas.kept":true})";
    const QByteArray larger(64 * 1024, 'n');
    // The writes are wrapped in functions because each must run inside the loop, after the disk
    // has been filled. Both ways of writing are tried, since without a sync the lack of room may
    // only come to light at a later step.
    for (const auto& [how, written] : std::initializer_list<std::pair<const char*, std::function<OwnFile::Written()>>>{
             {"synced", [&] { return OwnFile::write(path, larger, 0644); }},
             {"not synced", [&] { return OwnFile::write(path, larger, 0644, OwnFile::Sync::no); }},
         }) {
        SCOPED_TRACE(how);
        // Room is made first in each round: the round before left the disk full, and the old
        // content could not be put back for this one.
        disk.makeRoom();
        writeFile(path, old);
        ASSERT_TRUE(disk.fill());
        const OwnFile::Written result = written();
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.problem, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        EXPECT_EQ(readFile(path), old);
        // The listing is taken while the disk is still full, so .filling is expected in it.
        // Anything further would be a temporary file that the failed write left behind.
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
    // Asking for 0644 does not widen a log that already exists with 0600. The umask test below
    // shows the other direction, where an append asking for 0600 narrows a log found at 0666.
    ASSERT_TRUE(OwnFile::append(path, "two\n", 0644));
    EXPECT_EQ(readFile(path), "one\ntwo\n");
    EXPECT_EQ(modeOf(path), 0600u) << "made once, with the mode of the first";

    const QString target = dir.filePath("someone-elses.txt");
    writeFile(target, "theirs");
    // Each round unlinks what stands at the path before placing its own obstacle: first the
    // two-line log, then the plain file that took the link's place. The target is read in both
    // rounds, so bytes sent through the link would be noticed.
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
    // A folder is the exception to replacing what is in the way: it may hold other files, so the
    // append fails and the folder stays.
    EXPECT_FALSE(OwnFile::append(folderInPlace, "ours", 0600));
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
}

// Every way out of every call closes what it opened, once: a write, an
// append and a folder made or narrowed, as they succeed and as they fail.
TEST(OwnFile, NoCallLeavesADescriptorOpenWhateverWayItEnds) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath("read-only.json");
    writeFile(readOnly, "the user's");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.json")));
    ASSERT_TRUE(test::makeFifo(dir.filePath("pipe.log")));
    const QString wide = dir.filePath("wide");
    ASSERT_TRUE(QDir().mkpath(wide));
    ::chmod(QFile::encodeName(wide).constData(), 0755);
    // The calls are stored as functions so that nothing runs until the loop reaches it. They share
    // one folder and its contents, so a new case must not disturb what a later one expects, such
    // as the FIFO still being there for its append.
    const struct {
        const char* what;
        std::function<OwnFile::Written()> call;
        bool ok;
    } cases[] = {
        {"a write", [&] { return OwnFile::write(dir.filePath("status.json"), "ours", 0600); }, true},
        {"a write over a read-only file", [&] { return OwnFile::write(readOnly, "ours", 0600); }, false},
        {"a write onto a folder", [&] { return OwnFile::write(dir.filePath("folder.json"), "ours", 0600); }, false},
        {"a write into no folder", [&] { return OwnFile::write(dir.filePath("none/status.json"), "ours", 0600); },
         false},
        {"an append", [&] { return OwnFile::append(dir.filePath("kelvas.log"), "one\n", 0600); }, true},
        {"an append to a FIFO", [&] { return OwnFile::append(dir.filePath("pipe.log"), "one\n", 0600); }, true},
        {"an append to a folder", [&] { return OwnFile::append(dir.filePath("folder.json"), "one\n", 0600); }, false},
        {"a folder made", [&] { return OwnFile::makeFolder(dir.filePath("data/Vantle"), 0700); }, true},
        {"a folder narrowed", [&] { return OwnFile::makeFolder(wide, 0700); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call().ok(), c.ok);
        // Counted after each call and not once at the end, so the trace names the call that left a
        // descriptor open, and a second close can't hide behind a later open.
        EXPECT_EQ(test::openFilesUnder(dir.path()), 0);
    }
    // The folder started at 0755, so 0700 shows that the last case really went through the
    // narrowing and did not just find nothing to do.
    EXPECT_EQ(modeOf(wide), 0700u);
}

TEST(OwnFile, AFolderOfItsOwnGetsItsModeAndALinkedOneKeepsItsTargets) {
    QTemporaryDir dir;
    const QString own = dir.filePath("data/Vantle/chat");
    // Neither "data" nor "data/Vantle" exists yet, so the call has to make the whole way there.
    ASSERT_TRUE(OwnFile::makeFolder(own, 0700));
    EXPECT_EQ(modeOf(own), 0700u);
    ::chmod(QFile::encodeName(own).constData(), 0755);
    // The folder was reopened to 0755 by hand. Others could read it but not write to it, so it is
    // narrowed again; one that others can write to is refused instead, as a later test shows.
    ASSERT_TRUE(OwnFile::makeFolder(own, 0700));
    EXPECT_EQ(modeOf(own), 0700u);

    const QString elsewhere = dir.filePath("dotfiles/chat");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    const QString linked = dir.filePath("data/Vantle/linked");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    // A link to a folder is accepted, but the mode asked for is not applied through it: the target
    // keeps 0755, as the user may share that folder with other programs.
    ASSERT_TRUE(OwnFile::makeFolder(linked, 0700));
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());

    writeFile(dir.filePath("data/Vantle/file"), "a file");
    EXPECT_FALSE(OwnFile::makeFolder(dir.filePath("data/Vantle/file"), 0700));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("data/Vantle/dangling")));
    // A dangling link fails like the plain file above, as neither leads to a folder.
    EXPECT_FALSE(OwnFile::makeFolder(dir.filePath("data/Vantle/dangling"), 0700));
}

// Measured with umask 000, the default of some shared and container setups:
// others could replace the settings in a 0777 folder.
TEST(OwnFile, WhatItMakesIsTheUsersAloneWhateverTheUmask) {
    // The masks run from taking nothing away to taking away the owner's own write bit. With 0277 a
    // plain creation would turn 0700 into 0500 and 0600 into 0400, so the expected modes only come
    // out if they do not rest on the umask.
    for (const mode_t mask : {mode_t(0000), mode_t(0022), mode_t(0077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir dir;
        // Set after dir is made, because under 0277 the temporary folder itself could lose its
        // owner's write bit and nothing could be created in it. Being declared later, the guard
        // also restores the mask before dir is removed.
        const ScopedUmask umask(mask);
        const QString folder = dir.filePath("config/Vantle");
        ASSERT_TRUE(OwnFile::makeFolder(folder, 0700));
        EXPECT_EQ(modeOf(dir.filePath("config")), 0700u) << "a folder made on the way too";
        EXPECT_EQ(modeOf(folder), 0700u);
        ASSERT_TRUE(OwnFile::write(folder + "/defaults.json", "{}", 0600));
        EXPECT_EQ(modeOf(folder + "/defaults.json"), 0600u);
        // Asked for more, others still never get to write.
        ASSERT_TRUE(OwnFile::write(folder + "/export.json", "{}", 0666));
        // 0666 loses the write bits of group and others, 0022, which leaves 0644 under each of the
        // masks, including 0000.
        EXPECT_EQ(modeOf(folder + "/export.json"), 0644u);
        ASSERT_TRUE(OwnFile::append(folder + "/update.log", "one\n", 0666));
        EXPECT_EQ(modeOf(folder + "/update.log"), 0644u);
        // A log an older version left open to others is closed to them at the next line.
        ::chmod(QFile::encodeName(folder + "/update.log").constData(), 0666);
        ASSERT_TRUE(OwnFile::append(folder + "/update.log", "two\n", 0600));
        EXPECT_EQ(modeOf(folder + "/update.log"), 0600u);
        EXPECT_EQ(readFile(folder + "/update.log"), "one\ntwo\n");
    }
}

TEST(OwnFile, AFolderOthersCanWriteOrAnotherUsersIsRefusedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString open = dir.filePath("open");
    const QString reason = "other users can write to " + open + "; make it yours alone (chmod 700) to use it";
    // One mode lets everyone write, one the group alone and one only others, so that checking just
    // one of the two write bits would not pass.
    for (const mode_t mode : {mode_t(0777), mode_t(0770), mode_t(0702)}) {
        SCOPED_TRACE(mode);
        // mkpath() also succeeds on a folder that exists, so later rounds reuse the first one and
        // only change its mode.
        ASSERT_TRUE(QDir().mkpath(open));
        ::chmod(QFile::encodeName(open).constData(), mode);
        EXPECT_EQ(OwnFile::makeFolder(open, 0700).problem, reason);
        EXPECT_EQ(OwnFile::checkFolder(open).problem, reason);
        EXPECT_EQ(modeOf(open), mode) << "left for the user to look at";
    }
    const QString linked = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(open, linked));
    // The folder behind the link is the one judged, still at 0702 from the last round, but the
    // message names the path the caller gave.
    EXPECT_EQ(OwnFile::makeFolder(linked, 0700).problem,
              "other users can write to " + linked + "; make it yours alone (chmod 700) to use it");
    // A folder that does not exist is no problem to checkFolder(), so it can be asked before
    // makeFolder() has run.
    EXPECT_TRUE(OwnFile::checkFolder(dir.filePath("not yet made")));

    // What the user took away stays away.
    const QString readOnly = dir.filePath("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ::chmod(QFile::encodeName(readOnly).constData(), 0500);
    EXPECT_TRUE(OwnFile::makeFolder(readOnly, 0700));
    EXPECT_EQ(modeOf(readOnly), 0500u);

    // This stands last because GTEST_SKIP() leaves the test at once: without root, the checks
    // above have already run and count.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const QString theirs = dir.filePath("theirs");
    ASSERT_TRUE(QDir().mkpath(theirs));
    ::chmod(QFile::encodeName(theirs).constData(), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    EXPECT_EQ(OwnFile::makeFolder(theirs, 0700).problem, theirs + " belongs to another user (uid 65534)");
    EXPECT_EQ(OwnFile::checkFolder(theirs).problem, theirs + " belongs to another user (uid 65534)");
}

// 200 kills during settings changes and chat saves (a history of up to 32
// MB is written this way): each kill mid-write once left its copy beside the
// file for good.
TEST(OwnFile, WritesKilledAtAnyMomentLeaveNothingOnceTheNextWriteHasRun) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("defaults.json");
    const QString history = dir.filePath("kelvas.ai.history.openai");
    // 2 << 20 is 2 MiB, big enough for a write to take a good part of the time before the kill.
    // With a tiny file most kills would fall between two writes.
    const QByteArray sealed(2 << 20, 'h');
    // A fixed seed gives the same series of delays on each run, though where in a write a kill
    // lands still depends on the machine.
    std::mt19937 random(78);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only writes; it never returns to the test.
            if (round % 2 == 0) {
                // Even rounds go through UserDefaults, with a new value before each flush; odd
                // rounds write the large history directly. Both loops are endless, so the child
                // never reaches the test framework's code and ends only by the signal.
                UserDefaults defaults(settings);
                for (qint64 i = 0;; ++i) {
                    defaults.setInteger("kelvas.round", i);
                    defaults.flush();
                }
            }
            for (;;) static_cast<void>(OwnFile::write(history, sealed, 0600));
        }
        // The kill lands anywhere in a write, or between two.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it is gone, its descriptors and locks with it,
        // before the next round starts. No two writers are ever alive together here.
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    }
    const QStringList whole{"defaults.json", "kelvas.ai.history.openai"};
    // One write may not be enough, as a leftover that was only just made is spared for a while.
    // Both files are written on each try, since a write clears up only after its own file.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            EXPECT_TRUE(OwnFile::write(settings, "{}", 0600, OwnFile::Sync::no));
            EXPECT_TRUE(OwnFile::write(history, "whole", 0600, OwnFile::Sync::no));
            return entriesOf(dir.path()) == whole;
        },
        10000))
        << qPrintable(entriesOf(dir.path()).join(", "));
}

// Only what a killed write of this file left goes: not a name a live write
// holds, nor another file's, nor one that merely looks alike.
TEST(OwnFile, TheNextWriteRemovesOnlyWhatAKilledWriteOfItsFileLeft) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // Each name misses by one thing: the first is held by a live process, the second has nine
    // digits in place of eight, the third's ending is not hexadecimal, the fourth belongs to
    // another file, and the last lacks the leading dot.
    const QStringList kept{".defaults.json.0000beef", ".defaults.json.0badc0de1", ".defaults.json.unreadable",
                           ".lab-status.json.0badc0de", "defaults.json.0badc0de"};
    // Started before the files are planted, so the time it shows is never less than their age.
    // Below 1000 ms, the leftover is certainly younger than a second.
    QElapsedTimer sincePlanted;
    sincePlanted.start();
    for (const QString& name : kept + QStringList{".defaults.json.0badc0de"}) writeFile(dir.filePath(name), "left");
    // A write in another process, alive, holds its name.
    const int held = ::open(QFile::encodeName(dir.filePath(".defaults.json.0000beef")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A flock() lock belongs to the open file description, which the child shares after the fork.
    // The parent's close below therefore does not release it: the lock lasts until the child is
    // killed.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        for (;;) ::pause();
    }
    ::close(held);

    // Just made, it may be a live write's between its open and its lock.
    ASSERT_TRUE(OwnFile::write(path, "{}", 0600, OwnFile::Sync::no));
    // Checked only if the machine was quick enough; on a slow one the leftover may rightly have
    // been removed already.
    if (sincePlanted.elapsed() < 1000) EXPECT_TRUE(QFileInfo::exists(dir.filePath(".defaults.json.0badc0de")));
    EXPECT_TRUE(test::spinUntil(
        [&] {
            EXPECT_TRUE(OwnFile::write(path, "{}", 0600, OwnFile::Sync::no));
            return !QFileInfo::exists(dir.filePath(".defaults.json.0badc0de"));
        },
        10000));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // No write runs after the holder is killed, so the name it held is still expected. Both lists
    // are sorted, because the planted names are not listed in order.
    QStringList expected = kept + QStringList{"defaults.json"};
    QStringList found = entriesOf(dir.path());
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vantle::platform
