/*
 * Exercises the state behind the update card: time of the last check, snoozed tags, the two
 * checksums and the "what's new" text. Most of it lives in the user's settings, so the tests write
 * a setting, make or refresh a store, and read back its labels. Hashing the program and fetching
 * the changelog finish later, so those tests start the work, spin the event loop until a signal or
 * value arrives, and only then compare. The executable path and the program hasher are shared by
 * the whole process, and a test that changes them has to put them back.
 */
#include "updater/update_status_store.h"

#include "settings/settings_keys.h"
#include "support/build_paths.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "updater/file_checksum.h"
#include "updater/program_checksum.h"
#include "updater/update_host.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::HttpsTestServer;

// Adds nothing to its base, which supplies the settings and the local server's helpers; it exists
// to give these tests their own suite name.
class UpdateStatusStoreTest : public test::UpdateHostTest {};

// Two placeholders are kept apart: "…" stands for a checksum not worked out yet, "—" for one that
// is not there.
TEST_F(UpdateStatusStoreTest, AFreshStoreShowsNothingYetAndAStoredCheckTimeOnlyWhenPositive) {
    UpdateStatusStore fresh;
    EXPECT_EQ(fresh.lastCheckLabel(), "Never checked");
    EXPECT_EQ(fresh.installedBinarySha(), "…");
    EXPECT_EQ(fresh.remoteZipShaShort(), "—");
    EXPECT_FALSE(fresh.showWhatsNewBanner());

    // Zero and negative times count as no check at all. A new store is made for each value, so its
    // label can only come from the setting.
    for (double stored : {0.0, -5.0}) {
        defaults().setDouble(SettingsKeys::updateLastCheckAt, stored);
        EXPECT_EQ(UpdateStatusStore().lastCheckLabel(), "Never checked") << stored;
    }
    // 7200 seconds back is two hours, which the label gives in its largest whole unit.
    defaults().setDouble(SettingsKeys::updateLastCheckAt, double(QDateTime::currentSecsSinceEpoch() - 7200));
    EXPECT_EQ(UpdateStatusStore().lastCheckLabel(), "Checked 2 hr. ago");
}

// A check stamped while the clock ran ahead (a year, or 40 s) counts as a
// check now, never "in 1 yr.", and is kept as now, so the label ages from
// here on.
TEST_F(UpdateStatusStoreTest, AStoredCheckTimeAheadOfTheClockCountsAsNow) {
    // Both times are passed in, so these two labels do not depend on the real clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addSecs(40), now), "Checked now");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addDays(365), now), "Checked now");

    // Read before the store exists, this is the lower bound for the corrected time; the clock read
    // after it gives the upper bound.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    defaults().setDouble(SettingsKeys::updateLastCheckAt, double(before + 365 * 86'400));
    const UpdateStatusStore store;
    EXPECT_EQ(store.lastCheckLabel(), "Checked now");
    // A missing setting would read as 0 here and fail the lower bound below.
    const double kept = defaults().doubleValue(SettingsKeys::updateLastCheckAt).value_or(0);
    EXPECT_GE(kept, double(before));
    // The extra second leaves room for a fraction of a second, which the whole-second clock
    // reading cuts off.
    EXPECT_LE(kept, double(QDateTime::currentSecsSinceEpoch() + 1));
    // The time is dereferenced on the next line, so an empty one has to end the test here.
    ASSERT_TRUE(store.lastCheckAt());
    EXPECT_LE(*store.lastCheckAt(), QDateTime::currentDateTimeUtc());
}

// These helpers are static and work from their arguments alone, so no store or settings are
// involved.
TEST(UpdateStatusStoreTexts, LabelsAndShortHashes) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    EXPECT_EQ(UpdateStatusStore::lastCheckText(std::nullopt, now), "Never checked");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addSecs(-5), now), "Checked 5 sec. ago");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addSecs(-180), now), "Checked 3 min. ago");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addDays(-1), now), "Checked 1 day ago");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addDays(-3), now), "Checked 3 days ago");
    // After a check that nothing answered.
    EXPECT_EQ(UpdateStatusStore::lastCheckText(now.addSecs(-7200), now, true),
              "Could not check for updates · Checked 2 hr. ago");
    EXPECT_EQ(UpdateStatusStore::lastCheckText(std::nullopt, now, true), "Could not check for updates · Never checked");

    // An empty hash becomes a dash and ten characters stay whole. Sixteen characters are kept of
    // anything longer, and exactly sixteen already get the ellipsis.
    EXPECT_EQ(UpdateStatusStore::shortHash(""), "—");
    EXPECT_EQ(UpdateStatusStore::shortHash("0123456789"), "0123456789");
    EXPECT_EQ(UpdateStatusStore::shortHash("0123456789abcdef"), "0123456789abcdef…");
    EXPECT_EQ(UpdateStatusStore::shortHash(QString(64, u'a')), QString(16, u'a') + "…");

    // A published hash is trimmed and lower-cased before use and must then be 64 characters long;
    // 63 give nothing, not a shortened hash.
    const QString hash(64, u'A');
    EXPECT_EQ(UpdateStatusStore::publishedHash(" " + hash + "\n"), hash.toLower());
    EXPECT_EQ(UpdateStatusStore::publishedHash(QString(63, u'a')), std::nullopt);
    EXPECT_EQ(UpdateStatusStore::publishedHash(std::nullopt), std::nullopt);
}

// A snooze holds for a set of tags only if each non-empty one was snoozed. Adding
// v1.9.0-experimental to two snoozed tags ends the silence for the whole set, and a set with no
// real tag is not snoozed.
TEST_F(UpdateStatusStoreTest, SnoozeCoversExactlyTheSnoozedTagsUntilItEnds) {
    UpdateStatusStore store;
    store.snooze({"v1.6.0", "", "v1.8.0-experimental"}, 24);
    // The empty tag is dropped before storing, so it cannot later match a channel that offers no
    // version.
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::updateSnoozeVersions),
              QStringList({"v1.6.0", "v1.8.0-experimental"}));
    const struct {
        QStringList versions;
        bool snoozed;
    } cases[] = {
        {{"v1.6.0", "v1.8.0-experimental"}, true},
        {{"v1.8.0-experimental"}, true},
        {{"v1.6.0", ""}, true},
        {{"v1.6.0", "v1.8.0-experimental", "v1.9.0-experimental"}, false},
        {{}, false},
        {{"", ""}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateStatusStore::isSnoozed(c.versions), c.snoozed) << c.versions.join(',').toStdString();

    // The tags stay stored and only the end moves one second into the past, so the time alone must
    // lift the snooze.
    defaults().setDouble(SettingsKeys::updateSnoozeUntil, double(QDateTime::currentSecsSinceEpoch() - 1));
    EXPECT_FALSE(UpdateStatusStore::isSnoozed({"v1.6.0"}));
}

// A snooze ends no later than a snooze lasts from now: one set while the
// clock ran ahead holds nothing back for as long as the clock was ahead.
TEST_F(UpdateStatusStoreTest, ASnoozeEndingFurtherOffThanASnoozeLastsHoldsNothing) {
    // This call is here to store the tag; the end it writes is replaced in each round of the loop.
    UpdateStatusStore().snooze({"v1.6.0"}, UpdateStatusStore::kSnoozeHours);
    // Passed to isSnoozed as the current time, so the distances below are exact however slowly the
    // test runs.
    const double now = 1'800'000'000;
    const struct {
        double endsIn;  // hours from now
        bool snoozed;
    } cases[] = {{-0.01, false}, {0.01, true}, {24, true}, {24.01, false}, {365 * 24 + 24, false}};
    // 24 hours is 86,400 seconds and still counts, while 24.01 hours is 86,436 and is taken as an
    // end set by a wrong clock. At the near edge, 36 seconds left holds and 36 seconds past does
    // not.
    for (const auto& c : cases) {
        defaults().setDouble(SettingsKeys::updateSnoozeUntil, now + c.endsIn * 3600);
        EXPECT_EQ(UpdateStatusStore::isSnoozed({"v1.6.0"}, now), c.snoozed) << c.endsIn;
    }
}

// Each refresh is expected to send one more signal, even when the checksum shown stays the same,
// so the waits below count up from 0 to 3.
TEST_F(UpdateStatusStoreTest, ChecksumsShowTheRunningProgramAndTheStoredPublishedHash) {
    QTemporaryDir folder;
    const QString program = folder.path() + "/Vantle";
    test::writeFile(program, QByteArray(3 << 20, 'x'));  // read in many pieces
    // The path is static, so it is set before the refresh that starts reading the program.
    UpdateStatusStore::setExecutablePath(program);
    UpdateStatusStore store;
    // The spy does more than count: a connection to this signal is what makes the store hash the
    // program at all. It has to exist before the first refresh.
    QSignalSpy installed(&store, &UpdateStatusStore::installedBinaryShaChanged);
    defaults().setString(SettingsKeys::updateRemoteZipSha, "0123456789");
    store.refreshChecksums();
    EXPECT_EQ(store.remoteZipShaShort(), "0123456789");
    // The hash is worked out after refreshChecksums returns, so its label can only be compared
    // once the signal has come.
    ASSERT_TRUE(test::spinUntil([&] { return installed.count() > 0; }));
    const QString expected = QCryptographicHash::hash(QByteArray(3 << 20, 'x'), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(store.installedBinarySha(), expected.left(16) + "…");

    // The same file, size and time: not read again, even when its bytes were
    // changed behind the time's back. A new time is read.
    struct stat before {};
    // The times are taken before the rewrite, because writing the file changes them.
    ASSERT_EQ(::stat(QFile::encodeName(program).constData(), &before), 0);
    // The new content has the same length, so with the old times put back neither size nor time
    // gives the change away.
    test::writeFile(program, QByteArray(3 << 20, 'y'));
    // Copied with their nanoseconds; a time rounded to seconds could differ from the remembered
    // one and cause a new read.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(program).constData(), times, 0), 0);
    store.refreshChecksums();
    // The signal comes although nothing was read again, and the label still shows the hash of the
    // old bytes.
    ASSERT_TRUE(test::spinUntil([&] { return installed.count() > 1; }));
    EXPECT_EQ(store.installedBinarySha(), expected.left(16) + "…");
    // One second more on the modification time is the only difference from the previous refresh,
    // and it is enough to have the file read again.
    const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(program).constData(), later, 0), 0);
    store.refreshChecksums();
    ASSERT_TRUE(test::spinUntil([&] { return installed.count() > 2; }));
    EXPECT_EQ(store.installedBinarySha(),
              QCryptographicHash::hash(QByteArray(3 << 20, 'y'), QCryptographicHash::Sha256).toHex().left(16) + "…");

    // A program that cannot be read replaces the earlier checksum with a dash, so no stale hash
    // stays on view.
    UpdateStatusStore::setExecutablePath("/nonexistent/Vantle");
    store.refreshChecksums();
    ASSERT_TRUE(test::spinUntil([&] { return installed.count() > 3; }));
    EXPECT_EQ(store.installedBinarySha(), "—");
    // The static path outlives this test, so it is pointed away from the temporary folder, which
    // is about to be removed.
    UpdateStatusStore::setExecutablePath("/bin/true");
}

// Hashed as it is read, and only a regular file within its cap: a FIFO or a
// device in a file's place is never waited on nor read without end.
TEST(FileChecksum, HashesOnlyARegularFileWithinItsCap) {
    QTemporaryDir folder;
    const QString file = folder.path() + "/file";
    // 3,145,728 bytes. This exact size is also used as the cap, and the cap is inclusive: one byte
    // less refuses the file.
    const QByteArray bytes(3 << 20, 'x');
    test::writeFile(file, bytes);
    const QString expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    ASSERT_TRUE(QFile::link(file, folder.path() + "/link"));
    ASSERT_TRUE(test::makeFifo(folder.path() + "/fifo"));
    // The device is reached through a link, so its case must follow links; with links refused it
    // would fail for being a link and show nothing about devices.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.path() + "/device"));
    using Links = platform::UntrustedFile::Links;
    // Each row pairs a name in the folder with a cap and a link rule. The same link is refused
    // under one rule and hashed under the other, so the rule alone decides.
    const struct {
        const char* name;
        qint64 cap;
        Links links;
        std::optional<QString> sha;
    } cases[] = {
        {"file", bytes.size(), Links::refuse, expected},        {"file", bytes.size() - 1, Links::refuse, std::nullopt},
        {"link", bytes.size(), Links::refuse, std::nullopt},    {"link", bytes.size(), Links::follow, expected},
        {"fifo", bytes.size(), Links::follow, std::nullopt},    {"device", bytes.size(), Links::follow, std::nullopt},
        {"missing", bytes.size(), Links::follow, std::nullopt},
    };
    for (const auto& c : cases) {
        // Filled in by the guarded call below and empty until then, so nothing carries over from
        // the previous row.
        std::optional<QString> sha;
        // The guard is used for each row, not only for the FIFO, so a wait anywhere is reported
        // under the row's name.
        EXPECT_TRUE(test::finishesWithoutWaitingOn(folder.path() + "/fifo", [&] {
            sha = sha256HexOfFile(folder.path() + '/' + c.name, c.cap, c.links);
        })) << c.name;
        EXPECT_EQ(sha, c.sha) << c.name << " within " << c.cap;
    }
}

// The running program is hashed through a link, and a file no build of the
// program comes near (a gigabyte) is not read at all.
TEST(ProgramChecksum, HashesARegularFileOfAProgramsSizeOnly) {
    // The folder holds one of each kind: the program, a link to it, a file past the size limit and
    // a FIFO.
    QTemporaryDir folder;
    test::writeFile(folder.path() + "/Vantle", "program");
    ASSERT_TRUE(QFile::link(folder.path() + "/Vantle", folder.path() + "/link"));
    QFile huge(folder.path() + "/huge");
    // One byte over 1 GiB, 1,073,741,825 in all. Resizing sets the length without writing the
    // data, so the file costs little to make.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(1) << 30) + 1));
    ASSERT_TRUE(test::makeFifo(folder.path() + "/fifo"));
    // Taken from the shared instance, so this checks the function the program itself uses and
    // relies on other tests having put it back.
    const ProgramChecksum::Hasher hash = ProgramChecksum::shared().hasher();
    const QString program = QCryptographicHash::hash("program", QCryptographicHash::Sha256).toHex();
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Vantle", program}, {"link", program}, {"huge", std::nullopt}, {"fifo", std::nullopt}};
    for (const auto& [name, sha] : cases) {
        const QString path = folder.path() + '/' + name;
        std::optional<QString> hashed;
        EXPECT_TRUE(test::finishesWithoutWaitingOn(folder.path() + "/fifo", [&] { hashed = hash(path); })) << name;
        EXPECT_EQ(hashed, sha) << name;
    }
    // The limit must also leave room for a real build, which is far larger than the seven bytes
    // used above.
    EXPECT_TRUE(hash(test::programPath())) << "this build's program";
}

// "Check now" asks for the program's checksum at the click and again with the
// answer; on a cold cache the second joins the hash still running.
TEST_F(UpdateStatusStoreTest, OneCheckOnAColdCacheHashesTheProgramOnce) {
    QTemporaryDir folder;
    const QString program = folder.path() + "/Vantle";
    test::writeFile(program, "program");
    UpdateStatusStore::setExecutablePath(program);
    // Counted on the thread that does the hashing and read on this one, so it is atomic. It is
    // declared before the guard below, whose destructor waits for hashes that still use it.
    std::atomic<int> hashes{0};
    // Puts the real hasher and the path back when the test ends, also when an ASSERT returns
    // early. Being declared before the store, it is destroyed after it.
    struct CountedHasher {
        // Must stay the first member: the next one is initialised from it.
        ProgramChecksum& checksum = ProgramChecksum::shared();
        const ProgramChecksum::Hasher real = checksum.hasher();
        ~CountedHasher() {
            // A hash still running would go on using the test's counter, so the pool is emptied
            // and the queued results are delivered before the hasher is exchanged.
            QThreadPool::globalInstance()->waitForDone();
            test::drainMainThread();
            checksum.setHasher(real);
            UpdateStatusStore::setExecutablePath("/bin/true");
        }
    } counted;
    // Counts each call and then hands it to the real hasher, copied into the closure, so the
    // checksum shown stays correct.
    counted.checksum.setHasher([&hashes, real = counted.real](const QString& path) {
        ++hashes;
        return real(path);
    });

    UpdateStatusStore store;
    // Connecting here makes the store hash the program, as an open view would.
    QSignalSpy installed(&store, &UpdateStatusStore::installedBinaryShaChanged);
    QSignalSpy remote(&store, &UpdateStatusStore::remoteZipShaChanged);
    store.refreshChecksums();
    // Drops whatever the first refresh sent, so the count below belongs to markChecked alone.
    remote.clear();
    // Stands for the answer arriving. It comes before the event loop has run, so the first hash
    // has not been delivered when the second request is made.
    store.markChecked(QStringLiteral(R"({"latest":"v1.5.8","releases":{"stable":{"zip":"s.zip"},"beta":{"zip":"b.zip"}},
        "hashes":{"experimental_zip":"%1"}})")
                          .arg(QString(64, u'c'))
                          .toUtf8());
    EXPECT_EQ(remote.count(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return installed.count() > 0; }));
    // A second hash or signal could still be on its way after the first signal. Finishing the pool
    // and then the queued events makes the counts of one final.
    QThreadPool::globalInstance()->waitForDone();
    test::drainMainThread();
    EXPECT_EQ(hashes, 1);
    EXPECT_EQ(installed.count(), 1);
    EXPECT_EQ(store.installedBinarySha(),
              QCryptographicHash::hash("program", QCryptographicHash::Sha256).toHex().left(16) + "…");
}

// With nothing connected to the checksum signal, a refresh still updates the published hash from
// the settings but leaves the program unread.
TEST_F(UpdateStatusStoreTest, NoViewFollowingTheChecksumMeansTheProgramIsNotHashed) {
    UpdateStatusStore store;
    defaults().setString(SettingsKeys::updateRemoteZipSha, "0123456789");
    store.refreshChecksums();
    EXPECT_EQ(store.remoteZipShaShort(), "0123456789");
    // Work started by mistake would show only later, so it gets the chance to finish before the
    // placeholder is compared.
    QThreadPool::globalInstance()->waitForDone();
    test::drainMainThread();
    EXPECT_EQ(store.installedBinarySha(), "…");
}

// The hash starts with capitals and is wrapped in a space and a newline, so keeping it takes both
// trimming and lower-casing: 6 + 58 characters make the required 64.
TEST_F(UpdateStatusStoreTest, ACheckStampsTheTimeAndKeepsOnlyAWellFormedPublishedHash) {
    const QString hash = "ABCDEF" + QString(58, u'0');
    const QByteArray manifest = QStringLiteral(
                                    R"({"latest":"v1.5.8","releases":{"stable":{"zip":"s.zip"},"beta":{"zip":"b.zip"}},
        "hashes":{"experimental_zip":" %1\n","stable_zip":"%2"}})")
                                    .arg(hash, QString(64, u'1'))
                                    .toUtf8();
    UpdateStatusStore store;
    // The stable hash in the same answer is 64 ones, so taking the wrong channel's would show in
    // the comparison below.
    store.markChecked(manifest);
    EXPECT_TRUE(store.lastCheckLabel().startsWith("Checked ")) << store.lastCheckLabel().toStdString();
    EXPECT_GT(defaults().doubleValue(SettingsKeys::updateLastCheckAt).value_or(0), 0);
    // This build's channel is experimental: its hash, trimmed and lower-cased.
    EXPECT_EQ(store.remoteZipSha(), hash.toLower());

    // Three unusable answers: a hash of three characters, a body without releases, and text that
    // is not JSON. After each of them the hash kept from the good answer must still be there.
    for (
        const QByteArray& other :
        {QByteArray(
             R"({"latest":"v1","releases":{"stable":{"zip":"s"},"beta":{"zip":"b"}},"hashes":{"experimental_zip":"abc"}})"),
         QByteArray(R"({"latest":"v1"})"), QByteArray("not json")}) {
        store.markChecked(other);
        EXPECT_EQ(defaults().stringValue(SettingsKeys::updateRemoteZipSha), hash.toLower()) << other.toStdString();
    }
}

// The check's own answer carries the published hash: one request per check.
TEST_F(UpdateStatusStoreTest, ACheckAsksForTheManifestOnce) {
    // Already 64 lower-case characters, so it should come back unchanged.
    const QString hash(64, u'c');
    serveManifest(QStringLiteral(R"({"latest":"v1.5.8","releases":{"stable":{"zip":"s.zip"},"beta":{"zip":"b.zip"}},
        "hashes":{"experimental_zip":"%1"}})")
                      .arg(hash)
                      .toUtf8());
    UpdateChecker::checkNow();
    ASSERT_TRUE(waitForAlerts(1));
    // The alert can come before a needless second request, so the list of paths is read only after
    // the traffic has stopped.
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(requestedPaths(), QList<QByteArray>({"/vantle/version.json"}));
    // The check is started without naming a store, and its result is expected in the shared one.
    EXPECT_EQ(UpdateStatusStore::shared().remoteZipSha(), hash);
}

// The cache is one string, the version and the notes with "|" between them. It is used only if the
// whole part before the bar equals this build's version, v1.5.8 here.
TEST_F(UpdateStatusStoreTest, WhatsNewComesFromTheCacheOfThisVersionElseFromTheChangelog) {
    UpdateStatusStore store;
    defaults().setString(SettingsKeys::updateWhatsNewCache, "v1.5.8|• cached note");
    store.loadWhatsNew();
    EXPECT_EQ(store.whatsNewText(), "• cached note");
    EXPECT_TRUE(store.showWhatsNewBanner());
    EXPECT_EQ(defaults().stringValue(SettingsKeys::updateLastSeenVersion), QString("v1.5.8"));
    // An empty request list shows that the text came from the cache and not from a quick fetch.
    EXPECT_TRUE(https.server.requests().isEmpty());

    // Another version's cache, or a tag that only begins like ours, fetches.
    serve("/vantle/changelog.json", HttpsTestServer::Response::json(R"({"whats_new":[
        {"version":"v1.5.8","highlights":["fresh"]}]})"));
    // "v1.5.80" begins with "v1.5.8", so a comparison by prefix alone would wrongly accept it.
    for (const char* cached : {"v1.5.7|• old", "v1.5.80|• other"}) {
        defaults().setString(SettingsKeys::updateWhatsNewCache, cached);
        // The banner is still up from the step before. Unless it is taken down first, the wait
        // below would end at once and compare old text.
        store.setShowWhatsNewBanner(false);
        store.loadWhatsNew();
        ASSERT_TRUE(test::spinUntil([&] { return store.showWhatsNewBanner(); })) << cached;
        EXPECT_EQ(store.whatsNewText(), "• fresh");
        // The fetched notes replace the foreign cache under this build's version, so the next load
        // needs no request.
        EXPECT_EQ(defaults().stringValue(SettingsKeys::updateWhatsNewCache), QString("v1.5.8|• fresh"));
    }

    // An entry without notes: no banner, nothing cached.
    defaults().remove(SettingsKeys::updateWhatsNewCache);
    serve("/vantle/changelog.json", HttpsTestServer::Response::json(R"({"whats_new":[{"version":"v1.5.8"}]})"));
    // The text goes from "• fresh" to empty, and that change is the sign that the fetch is over.
    QSignalSpy text(&store, &UpdateStatusStore::whatsNewTextChanged);
    store.loadWhatsNew();
    ASSERT_TRUE(test::spinUntil([&] { return text.count() > 0; }));
    EXPECT_EQ(store.whatsNewText(), "");
    // The banner was still shown from the last round above, so this proves that an entry without
    // notes takes it down.
    EXPECT_FALSE(store.showWhatsNewBanner());
    EXPECT_FALSE(defaults().contains(SettingsKeys::updateWhatsNewCache));
}

// The page comes with status 200, so only its body tells that it is no changelog.
TEST_F(UpdateStatusStoreTest, AChangelogServedAsAnErrorPageIsAskedForTwiceThenGivesNothing) {
    serve("/vantle/changelog.json", HttpsTestServer::Response::html("<!DOCTYPE html><p>oops</p>", 200));
    // The outer optional tells whether the callback has run, the inner one whether it brought
    // notes. A single optional could not tell "no answer yet" from "no notes".
    std::optional<std::optional<QString>> result;
    UpdateChecker::fetchChangelogNotes("v1.5.8", "experimental", [&](std::optional<QString> notes) { result = notes; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    // Two equal paths mean one retry and then giving up, so a broken server is not asked without
    // end.
    EXPECT_EQ(requestedPaths(), QList<QByteArray>({"/vantle/changelog.json", "/vantle/changelog.json"}));
}

}  // namespace
}  // namespace vantle
