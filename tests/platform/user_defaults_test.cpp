/*
 * Drives UserDefaults through its life: values are set in memory, written to one JSON file after a
 * delay, by flush() or on destruction, and read back by a second object on the same path. Several
 * tests first bring the path into a bad state, such as broken bytes, a full disk, a stalled mount
 * or no free descriptors, and then look at the bytes on disk, the value still in memory and how
 * often cannotSave was emitted. fileWrites() counts the writes that landed, and msUntilWrite()
 * gives the time until the next one, or -1 when nothing is owed.
 */
#include "platform/user_defaults.h"

#include "platform/open_file_limit.h"
#include "platform/user_defaults_file.h"
#include "support/file_bytes.h"
#include "support/event_loop.h"
#include "support/full_disk.h"
#include "support/own_process.h"
#include "support/stalled_mount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantle::platform {
namespace {

using test::modeOf;
using test::readFile;
using test::writeFile;

TEST(UserDefaults, TypedValuesSurviveARestart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Vantle/defaults.json";
    // The odd 123 milliseconds show that a date keeps more than whole seconds on its way through
    // the file.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    {
        UserDefaults defaults(path);
        defaults.setBool("kelvas.flag", true);
        defaults.setInteger("kelvas.count", -42);
        defaults.setDouble("kelvas.ratio", 0.75);
        defaults.setString("kelvas.name", "Grüße");
        defaults.setStringList("kelvas.list", {"cpu", "temp"});
        // The length is given because the bytes start with a zero, where a C string would end;
        // 0xff is not valid UTF-8 either, so these bytes could not be stored as plain JSON text.
        defaults.setData("kelvas.blob", QByteArray("\x00\x01\xff", 3));
        defaults.setDate("kelvas.when", when);
        defaults.setDictionary("kelvas.dict", QJsonObject{{"city", "Zürich"}, {"temp", 21.5}});
    }  // destruction flushes
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.boolValue("kelvas.flag"), true);
    EXPECT_EQ(reloaded.integerValue("kelvas.count"), -42);
    EXPECT_EQ(reloaded.doubleValue("kelvas.ratio"), 0.75);
    EXPECT_EQ(reloaded.stringValue("kelvas.name"), QString("Grüße"));
    EXPECT_EQ(reloaded.stringListValue("kelvas.list"), QStringList({"cpu", "temp"}));
    EXPECT_EQ(reloaded.dataValue("kelvas.blob"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reloaded.dateValue("kelvas.when"), when);
    EXPECT_EQ(reloaded.dictionaryValue("kelvas.dict"), (QJsonObject{{"city", "Zürich"}, {"temp", 21.5}}));
}

TEST(UserDefaults, AValueOfAnotherTypeReadsAsAbsent) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.path() + "/d.json");
    defaults.setString("k.string", "true");
    defaults.setDouble("k.fraction", 1.5);
    defaults.setBool("k.bool", true);
    defaults.setStringList("k.list", {"a"});
    defaults.setData("k.data", "bytes");
    defaults.setDate("k.date", QDateTime::currentDateTimeUtc());

    // For strings, lists and dates, EXPECT_FALSE here asks whether there is a value at all. No
    // getter converts: the text "true" is no bool, 1.5 is not cut to the integer 1, and a bool is
    // not the number 1.
    EXPECT_FALSE(defaults.boolValue("k.string"));
    EXPECT_FALSE(defaults.integerValue("k.fraction"));
    EXPECT_EQ(defaults.doubleValue("k.fraction"), 1.5);
    EXPECT_FALSE(defaults.doubleValue("k.bool"));
    EXPECT_FALSE(defaults.stringValue("k.list"));
    EXPECT_FALSE(defaults.dataValue("k.string"));
    EXPECT_FALSE(defaults.dateValue("k.string"));
    EXPECT_FALSE(defaults.dictionaryValue("k.string"));
    EXPECT_FALSE(defaults.dictionaryValue("k.data"));
    // A date can sit in the JSON as an object with a $date key, as in the planted settings further
    // down. That wrapper must not be handed out as if it were a dictionary the program had stored.
    EXPECT_FALSE(defaults.dictionaryValue("k.date"));
    EXPECT_FALSE(defaults.stringListValue("k.missing"));
    EXPECT_TRUE(defaults.contains("k.string"));
}

TEST(UserDefaults, AMixedListIsNotAStringList) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/d.json";
    writeFile(path, R"({"k.list": ["cpu", 3]})");
    UserDefaults defaults(path);
    // One wrong element spoils the list: it reads as absent, not as the shorter list holding just
    // "cpu".
    EXPECT_FALSE(defaults.stringListValue("k.list"));
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
    // Valid JSON of 4,194,313 bytes, 9 more than 4 MB: the wrapping around the text takes it past
    // the cap. Nothing but its size can be the reason to refuse it.
    const QByteArray overTheCap = "{\"k\": \"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}";
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"not JSON", "{ not json"},
        {"an array", "[1, 2]"},
        {"a bare string", "\"kelvas\""},
        {"a cut-off object", R"({"kelvas.flag": tr)"},
        {"not UTF-8", "{\"k\": \"\xff\xfe\"}"},
        {"empty", ""},
        {"a whole object past the size cap", overTheCap},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/defaults.json";
        writeFile(path, row.bytes);
        {
            UserDefaults defaults(path);
            EXPECT_TRUE(defaults.keys().isEmpty());
            ASSERT_FALSE(defaults.setAsidePath().isEmpty());
            // The bytes are compared whole, so setting a file aside must neither repair nor
            // shorten it, not even the one past the cap or the empty one, which counts as
            // unreadable and not as a file without settings.
            EXPECT_EQ(readFile(defaults.setAsidePath()), row.bytes);
            defaults.setBool("kelvas.fresh", true);
        }
        // The new file holds the new value; the old bytes are still there beside it.
        UserDefaults reloaded(path);
        EXPECT_EQ(reloaded.boolValue("kelvas.fresh"), true);
        const QStringList aside = QDir(dir.path()).entryList({"defaults.json.unreadable-*"});
        // Still one after the second start: the file written in between is readable, so nothing
        // more is set aside.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(aside.first())), row.bytes);
    }
}

// It holds the Advisor's transcript and the weather per network.
TEST(UserDefaults, TheFileAndItsFoldersAreTheUsersAloneUnderAnyUmask) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/config/Vantle/defaults.json";
    // With a umask of 0 nothing is taken off the modes the code asks for, so a folder or file
    // created with the usual wide defaults would show below. The umask belongs to the whole
    // process, so the old one is put back once the object is gone.
    const mode_t before = ::umask(0);
    {
        UserDefaults defaults(path);
        defaults.setString("kelvas.advisor.transcript", "why is it hot?");
        defaults.flush();
    }
    ::umask(before);
    EXPECT_EQ(modeOf(dir.path() + "/config"), 0700u);
    EXPECT_EQ(modeOf(dir.path() + "/config/Vantle"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

// Another user replaced the file in a folder an older version had left open
// to everyone, and its values were taken at the next start.
TEST(UserDefaults, SettingsInAFolderOthersCanWriteAreNeitherReadNorWritten) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Vantle";
    const QString path = folder + "/defaults.json";
    const QByteArray planted = R"({"kelvas.update.snoozedUntil": {"$date": "2033-01-01T00:00:00Z"}})";
    writeFile(path, planted);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.keys().isEmpty());
    // The spy is in place before the first change, since the refusal is reported when a save is
    // tried. The reason names the folder and the command that makes it usable again.
    QSignalSpy cannotSave(&defaults, &UserDefaults::cannotSave);
    defaults.setBool("kelvas.fresh", true);
    defaults.flush();
    ASSERT_EQ(cannotSave.count(), 1);
    EXPECT_EQ(cannotSave.at(0).at(0).toString(),
              "other users can write to " + folder + "; make it yours alone (chmod 700) to use it");
    EXPECT_EQ(readFile(path), planted);
    EXPECT_EQ(defaults.boolValue("kelvas.fresh"), true) << "kept until quit";
}

TEST(UserDefaults, AFileOfAnotherUserIsSetAsideUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    // Well-formed settings, so that the owner of the file is the one thing that can keep the keys
    // from being read.
    writeFile(path, R"({"kelvas.chat.provider": "ollama"})");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_FALSE(defaults.setAsidePath().isEmpty());
}

TEST(UserDefaults, AFileOverTheSizeCapIsSetAsideUnread) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(1) << 30));  // sparse: costs no disk
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.keys().isEmpty());
    ASSERT_FALSE(defaults.setAsidePath().isEmpty());
    // The file set aside still has its full size of 1 GiB, against a cap of 4 MB.
    EXPECT_EQ(QFileInfo(defaults.setAsidePath()).size(), qint64(1) << 30);
}

TEST(UserDefaults, AFullDiskKeepsTheSavedSettingsTellsOnceAndSavesWhenThereIsRoom) {
    QTemporaryDir dir;
    test::FullDisk disk(dir.path());
    if (!disk.isMounted()) GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = dir.path() + "/Vantle/defaults.json";
    UserDefaults defaults(path);
    QStringList told;
    QObject::connect(&defaults, &UserDefaults::cannotSave, [&told](const QString& reason) { told << reason; });
    defaults.setString("kelvas.kept", "saved before");
    defaults.flush();
    const QByteArray saved = readFile(path);
    ASSERT_FALSE(saved.isEmpty());

    ASSERT_TRUE(disk.fill());
    // Two different values, so that each flush has something new to write and fails on its own.
    // The old file must come through both, which rules out emptying it before the new bytes are
    // stored, and the second failure must not tell the user again.
    for (const char* frame : {"10,10,800,600", "20,20,800,600"}) {
        defaults.setString("kelvas.frame", frame);
        defaults.flush();
        EXPECT_EQ(readFile(path), saved) << "the file on disk is the one saved before, whole";
    }
    EXPECT_EQ(told, QStringList({QString::fromLocal8Bit(std::strerror(ENOSPC))})) << "told once, with the reason";
    EXPECT_EQ(defaults.stringValue("kelvas.frame"), QString("20,20,800,600")) << "kept in memory";

    disk.makeRoom();
    defaults.flush();
    // Built while the first object is still alive, so what it finds can come only from the file
    // that the flush above wrote.
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.stringValue("kelvas.kept"), QString("saved before"));
    EXPECT_EQ(reloaded.stringValue("kelvas.frame"), QString("20,20,800,600"))
        << "what waited is written once there is room";
}

// A crash after room came back must not lose what waited: the write is owed,
// so it is tried again on its own, however long no setting changes.
TEST(UserDefaults, WhenRoomComesBackTheOwedWriteLandsWithinAMinuteWithNoOtherChange) {
    QTemporaryDir dir;
    test::FullDisk disk(dir.path());
    if (!disk.isMounted()) GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = dir.path() + "/defaults.json";
    ASSERT_TRUE(disk.fill());
    {
        UserDefaults defaults(path);
        defaults.setString("kelvas.frame", "10,10,800,600");
        defaults.flush();
        ASSERT_EQ(defaults.fileWrites(), 0u);
        // flush() has failed, yet a time is set for the next try: the change stays owed without a
        // further call.
        EXPECT_GT(defaults.msUntilWrite(), 0) << "tried again";
        EXPECT_LE(defaults.msUntilWrite(), 60000) << "within a minute";
    }
    // The file is removed and the disk filled again, so the second half starts with nothing saved
    // and its first writes fail like the one above.
    disk.makeRoom();
    QFile::remove(path);
    ASSERT_TRUE(disk.fill());

    // The same at a pace a test can wait for: failures go on being tried,
    // the user is told once, and the first try after room came back lands.
    constexpr int kTestRetryMs = 100;
    // The third argument replaces the usual wait between tries with 100 ms; without it the test
    // would have to sit through the real pace.
    UserDefaults defaults(path, nullptr, kTestRetryMs);
    QSignalSpy told(&defaults, &UserDefaults::cannotSave);
    defaults.setString("kelvas.frame", "20,20,800,600");
    ASSERT_TRUE(test::spinUntil([&] { return told.count() == 1; }));
    EXPECT_TRUE(told.first().at(1).toBool()) << "the notice says it is tried again";
    // Each failed try sets the next: the time left jumps back up.
    int tries = 0;
    // The time left only falls while a try is pending, so a rise means that a try has failed and
    // set the next one. Samples of 60, 20 and then 95 count as one try; three of them show that
    // the retries go on.
    int left = defaults.msUntilWrite();
    ASSERT_TRUE(test::spinUntil([&] {
        const int now = defaults.msUntilWrite();
        if (now > left) ++tries;
        left = now;
        return tries >= 3;
    })) << "a failed write was not tried again";
    EXPECT_EQ(defaults.fileWrites(), 0u);

    disk.makeRoom();
    ASSERT_TRUE(test::spinUntil([&] { return defaults.fileWrites() == 1; }));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(defaults.msUntilWrite(), -1) << "nothing owed";
    // A new object reads the file, so this is the value that landed and not the one in memory.
    EXPECT_EQ(UserDefaults(path).stringValue("kelvas.frame"), QString("20,20,800,600"));
}

TEST(UserDefaults, AFileOnAStalledMountIsGivenUpOnInTimeAndNothingIsSaved) {
    QTemporaryDir dir;
    test::StalledMount mount(dir.path());
    if (!mount.isMounted()) GTEST_SKIP() << qPrintable(mount.problem());
    const QString path = dir.path() + "/Vantle/defaults.json";
    constexpr int kLimitMs = UserDefaultsFile::kReadTimeoutMs;

    UserDefaultsFile::Contents contents;
    qint64 readMs = -1;
    std::optional<bool> keptInMemory;
    quint64 writes = 0;
    // The results are gathered out here and compared once the work has finished, so that nothing
    // below depends on the mount any more.
    QStringList told;
    // Off this thread, so that code waiting on the mount fails the test instead of hanging it.
    const bool finished = mount.finishesWithin(2 * kLimitMs + 10000, [&] {
        QElapsedTimer clock;
        clock.start();
        contents = UserDefaultsFile::read(path);
        readMs = clock.elapsed();

        UserDefaults defaults(path);
        QObject::connect(&defaults, &UserDefaults::cannotSave, [&told](const QString& reason) { told << reason; });
        defaults.setBool("kelvas.flag", true);
        defaults.flush();
        keptInMemory = defaults.boolValue("kelvas.flag");
        writes = defaults.fileWrites();
    });
    ASSERT_TRUE(finished) << "still waiting on the stalled mount; its teardown freed it";
    // The state must be notAnswering and not that of a missing or broken file. The time is bounded
    // from both sides: giving up early would drop the settings of a mount that is merely slow, and
    // giving up late would hold up the start.
    EXPECT_EQ(contents.state, UserDefaultsFile::Contents::State::notAnswering) << qPrintable(contents.problem);
    EXPECT_GE(readMs, kLimitMs);
    EXPECT_LT(readMs, kLimitMs + 5000);
    // The value lasts until quit; the path is never written, and the user is told why once.
    EXPECT_EQ(keptInMemory, true);
    EXPECT_EQ(writes, 0u);
    EXPECT_EQ(told, QStringList{"defaults.json did not answer within 3 s"});
}

TEST(UserDefaults, SettingsGrownPastTheSizeCapAreNotWrittenAndThatIsToldOnce) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    UserDefaults defaults(path);
    QSignalSpy told(&defaults, &UserDefaults::cannotSave);
    // Five million characters and more, so the JSON is past 4 MB however compactly it is written.
    defaults.setString("kelvas.big", QString(5 * 1024 * 1024, QChar('x')));
    defaults.flush();
    defaults.setBool("kelvas.more", true);
    defaults.flush();
    // A file past the cap would be set aside at the next start, so it is not written in the first
    // place. The small value set later is held back too, because the settings are saved as one
    // file.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().first().toString(), "the settings have grown past 4 MB");
    // Once they fit again they are saved.
    defaults.remove("kelvas.big");
    defaults.flush();
    // The whole object is compared: the small value that had to wait is there, and the removed one
    // has left no trace.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), (QJsonObject{{"kelvas.more", true}}));
}

TEST(UserDefaults, ABurstOfWritesIsCoalescedAndTheLastValueLands) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    UserDefaults defaults(path);
    for (int i = 0; i < 1000; ++i) defaults.setInteger("kelvas.burst", i);
    // The loop above does not return to the event loop, so no delayed write can have run yet.
    EXPECT_EQ(defaults.fileWrites(), 0u);
    test::spinUntil([&] { return defaults.fileWrites() > 0; }, 10000);
    // The 1000 changes cost one write, and it carries the last value, 999, not the one that
    // started the wait.
    EXPECT_EQ(defaults.fileWrites(), 1u);
    const QJsonObject onDisk = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(onDisk.value("kelvas.burst").toInt(), 999);
}

TEST(UserDefaults, ARunningTotalWaitsForTheNextChoiceOrQuit) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    const auto onDisk = [&](const char* key) { return QJsonDocument::fromJson(readFile(path)).object().value(key); };
    {
        UserDefaults defaults(path);
        defaults.setDouble("k.total", 1.5, UserDefaults::Persist::unhurried);
        // An unhurried change waits longer than kCoalesceMs, the delay of an ordinary one, but has
        // a limit of its own, kUnhurriedMs.
        EXPECT_GT(defaults.msUntilWrite(), UserDefaults::kCoalesceMs);
        EXPECT_LE(defaults.msUntilWrite(), UserDefaults::kUnhurriedMs);
        // A choice takes the total along, and a later total does not hold the choice back.
        defaults.setBool("k.choice", true);
        defaults.setDouble("k.total", 2.5, UserDefaults::Persist::unhurried);
        // The pending write keeps the earlier of the two times: the bool brought it forward, and
        // the 2.5 set after it must not push it back. The write still takes 2.5, the value at the
        // time of writing.
        EXPECT_LE(defaults.msUntilWrite(), UserDefaults::kCoalesceMs);
        test::spinUntil([&] { return defaults.fileWrites() > 0; }, 10000);
        EXPECT_EQ(onDisk("k.total").toDouble(), 2.5);
        EXPECT_TRUE(onDisk("k.choice").toBool());
        EXPECT_EQ(defaults.msUntilWrite(), -1);

        defaults.setDouble("k.total", 3.5, UserDefaults::Persist::unhurried);
        EXPECT_GT(defaults.msUntilWrite(), UserDefaults::kCoalesceMs);
        // 3.5 is so far in memory only; the file keeps 2.5 until the object is destroyed at the
        // end of this block.
        EXPECT_EQ(onDisk("k.total").toDouble(), 2.5);
    }
    // Quit writes what was waiting.
    EXPECT_EQ(onDisk("k.total").toDouble(), 3.5);
}

TEST(UserDefaults, WritesFromOtherThreadsAreKeptAndSignalled) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.path() + "/d.json");
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i) defaults.setInteger("k.thread", i);
    });
    // The join comes first, so all 100 changes are made before anything is counted. The signals
    // are there without the event loop having run, so they did not wait in a queue; the file write
    // does need it, hence the spin below.
    writer.join();
    EXPECT_EQ(defaults.integerValue("k.thread"), 99);
    EXPECT_EQ(spy.count(), 100);
    test::spinUntil([&] { return defaults.fileWrites() > 0; }, 10000);
    EXPECT_GE(defaults.fileWrites(), 1u);
}

TEST(UserDefaults, AWriterKilledMidWriteLeavesAWholeFile) {
    // The child forks from this process: threads other tests left (a lock one
    // held at the fork) would stall the settings' first read there for good.
    VANTLE_RUN_IN_OWN_PROCESS();
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    const QString big(200000, QChar('x'));
    const pid_t child = fork();
    // Checked before the branch: a failed fork gives -1, and kill() with -1 would signal every
    // process it may reach.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only writes and flushes; it never returns to the test.
        UserDefaults defaults(path);
        for (qint64 i = 0;; ++i) {
            defaults.setString("kelvas.big", big);
            defaults.setInteger("kelvas.round", i);
            defaults.flush();
        }
    }
    // Killed once the first round is on disk: the next round is being written then.
    const bool written = test::spinUntil([&] { return QFileInfo::exists(path); }, 20000);
    // The child is ended and reaped before the assertion, so that a failed test does not leave it
    // writing for ever, and so that the file can no longer change while it is read.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(written);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(readFile(path), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    // Both keys are set before the first flush, so any whole file has both. The default of -1
    // makes a missing round fail the check below, as round 0 is a valid one.
    EXPECT_EQ(document.object().value("kelvas.big").toString().size(), big.size());
    EXPECT_GE(document.object().value("kelvas.round").toInt(-1), 0);
}

// A machine with thousands of devices can take every descriptor the program
// may open; the settings are saved all the same.
TEST(UserDefaults, SavesWithEveryOtherDescriptorTaken) {
    // The descriptor limit is shared by the whole process, so other tests must not run under it.
    VANTLE_RUN_IN_OWN_PROCESS();
    QTemporaryDir dir;
    const QString path = dir.path() + "/Vantle/defaults.json";
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // Bounds the loop below: under a very high limit it would open a huge number of descriptors
    // before it failed. The hard limit may be lower than 1024, and the soft one cannot exceed it.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> taken;
    {
        UserDefaults defaults(path);
        // A first save while descriptors are free: the sanitizers check each type once and need one for it.
        defaults.setString("kelvas.name", "first");
        defaults.flush();
        defaults.setString("kelvas.name", "kept");
        QSignalSpy cannotSave(&defaults, &UserDefaults::cannotSave);
        // Nothing but the save between taking and freeing.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        // Taken at once, since the flush that follows may change errno. EMFILE then shows that the
        // loop ended because the process had run out, not for some other reason.
        const int openError = errno;
        defaults.flush();
        for (int fd : taken) ::close(fd);
        EXPECT_EQ(openError, EMFILE);
        // One write for "first" and one for "kept": the second landed with no descriptor left to
        // open.
        EXPECT_EQ(defaults.fileWrites(), 2u);
        EXPECT_EQ(cannotSave.count(), 0);
    }
    EXPECT_EQ(UserDefaults(path).stringValue("kelvas.name"), QString("kept"));
    ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne) {
    VANTLE_RUN_IN_OWN_PROCESS();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The test lowers the soft limit to 256 and expects it to rise again, which it can do only if
    // the hard limit is above that.
    if (limit.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    const rlimit before = limit;
    limit.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_TRUE(raiseOpenFileLimit());
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Compared with the hard limit saved before the change, so lowering the hard limit to match
    // the soft one would not pass.
    EXPECT_EQ(limit.rlim_cur, before.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST(UserDefaults, RemoveForgetsTheKey) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.path() + "/d.json");
    defaults.setBool("k", true);
    defaults.remove("k");
    EXPECT_FALSE(defaults.contains("k"));
    // The value must be gone as well as the key, at once and without a flush in between.
    EXPECT_FALSE(defaults.boolValue("k"));
}

}  // namespace
}  // namespace vantle::platform
