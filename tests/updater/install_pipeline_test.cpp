/*
 * Runs UpdateInstaller from manifest to replaced bundle against a loopback HTTPS host, and checks
 * what the user is told, what is installed and what is left on disk. The fixture installs a signed
 * v1.5.8 and builds a signed newer bundle; publish() serves that as a ZIP with its manifest, and
 * install() starts the update and waits for its panel to close. Refusals go through
 * expectRefused(), which serves one bad package after another against the same installed bundle,
 * so each case must leave it as it was. The last two tests need no host and call the file checks
 * and text helpers directly.
 */
#include "updater/update_installer.h"

#include "platform/paths.h"
#include "support/file_bytes.h"
#include "updater/bundle_swap.h"
#include "updater/update_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::HttpsTestServer;
using test::ZipEntry;

// publish() offers this version on the experimental channel, while the manifest's "latest" stays
// at the installed v1.5.8.
const QString kNew = QStringLiteral("v1.9.0-experimental");

// Closing the write channel gives gzip its end of input; without it gzip would wait for more and
// the call would run into the timeout. QProcess collects the output while it waits, so a large
// package does not block on a full pipe. If gzip cannot be started the result is empty.
QByteArray gzipped(const QByteArray& bytes) {
    QProcess gzip;
    gzip.start("gzip", {"-1", "-c"});  // any level is a gzip stream; the fastest costs least
    gzip.write(bytes);
    gzip.closeWriteChannel();
    gzip.waitForFinished(60'000);
    return gzip.readAllStandardOutput();
}

// A system install of the running version under a temporary root, and a
// signed update of it on the loopback host: the admin path, with the helper
// run directly in place of pkexec.
class InstallPipelineTest : public test::UpdateHostTest {
protected:
    // Each bundle is signed after it is written, since the signature has to cover the files as
    // they are installed or packed. Naming the installed bundle as the running one is what makes
    // the installer choose the system destination, and with it the administrator's path.
    void SetUp() override {
        test::UpdateHostTest::SetUp();
        installed = UpdateInstaller::systemInstallDestination();
        test::makeBundle(installed, "v1.5.8");
        ASSERT_TRUE(test::signBundle(installed, key));
        test::makeBundle(update.path() + "/Vantle.app", kNew);
        ASSERT_TRUE(test::signBundle(update.path() + "/Vantle.app", key));
        UpdateInstaller::setRunningBundleForTesting(installed);
    }
    void TearDown() override {
        UpdateInstaller::setRunningBundleForTesting(std::nullopt);
        // The override is static, so a window shortened by one test would otherwise still apply in
        // the next.
        UpdateInstaller::setStallWindowForTesting(0);
        test::UpdateHostTest::TearDown();
    }

    // The folder is read at the time of the call, so a test that changes the update bundle must
    // sign it again first and ask for the entries afterwards.
    QList<ZipEntry> updateEntries() const { return test::entriesOf(update.path() + "/Vantle.app", "Vantle.app/"); }
    // The manifest names the ZIP and, unless told otherwise, its true digest.
    void publish(const QByteArray& zip, std::optional<QByteArray> digest = {}) {
        // A digest passed in replaces the true one in the manifest without touching the ZIP, which
        // is how a mismatch is made.
        const QByteArray sha = digest.value_or(test::sha256Hex(zip));
        serveManifest("{\"latest\":\"v1.5.8\",\"experimental\":\"" + kNew.toUtf8() +
                      "\",\"releases\":{\"stable\":{\"zip\":\"s.zip\"},\"beta\":{\"zip\":\"b.zip\"},"
                      "\"experimental\":{\"zip\":\"Vantle-exp.zip\"}},\"hashes\":{\"experimental_zip\":\"" +
                      sha + "\"}}");
        // Tests that need a bad answer call publish() first and then serve() or remove this same
        // path, so the manifest stays valid and the download alone is wrong.
        serve("/vantle/Vantle-exp.zip", HttpsTestServer::Response{200, {{"Content-Type", "application/zip"}}, zip});
    }
    // Runs the install to its end: the failure shown, or none when it installed.
    std::optional<QString> install() {
        // The call returns before the update is done, so the end is seen by the panel's "close"
        // event. A run that does not close in time returns a text instead of nullopt, so it cannot
        // pass for a success.
        UpdateInstaller::install(kNew);
        if (!test::spinUntil([&] { return presenter.panelEvents.contains("close"); }, 60'000))
            return QString("never ended");
        // Work still queued on the main thread runs before the alerts are read, so that an alert
        // posted around the closing of the panel is not missed.
        test::drainMainThread();
        for (const UpdateAlert& alert : presenter.alerts)
            if (alert.message == "Update Failed") return alert.informative;
        return std::nullopt;
    }
    QString installedVersion() const { return test::runBundle(installed); }

    // A package the host serves, and the failure shown for it (any download
    // error when empty).
    struct Refusal {
        const char* what;
        // A function and not a prepared answer, because expectRefused() empties the host before
        // each case and calls this afterwards.
        std::function<void()> serveIt;
        QString failure;
    };
    // Each refused, the installed program kept, nothing left behind.
    void expectRefused(const QList<Refusal>& cases) {
        for (const Refusal& c : cases) {
            // What the case before left would spoil this one: an old "close" would end the wait in
            // install() at once, and an old alert would be returned as this case's failure. The
            // quit count is not reset, so the check for 0 below covers the earlier cases too.
            files.clear();
            presenter.alerts.clear();
            presenter.panelEvents.clear();
            c.serveIt();
            const std::optional<QString> failure = install();
            // Reset here and not just in TearDown, because the next case in the same list must not
            // run with a shortened window.
            UpdateInstaller::setStallWindowForTesting(0);
            // Stops before the optional is dereferenced. An ASSERT leaves this function alone, so
            // the remaining cases are skipped but the calling test goes on after expectRefused().
            ASSERT_TRUE(failure) << c.what;
            if (!c.failure.isEmpty()) {
                EXPECT_EQ(*failure, c.failure) << c.what << ": " << failure->toStdString();
            } else {
                EXPECT_TRUE(failure->startsWith("Could not download Vantle-exp.zip: "))
                    << c.what << ": " << failure->toStdString();
            }
            EXPECT_EQ(installedVersion(), "v1.5.8") << c.what;
            EXPECT_EQ(presenter.quits, 0) << c.what;
            EXPECT_EQ(leftovers(), QStringList()) << c.what << ": " << leftovers().join(' ').toStdString();
        }
    }
    // What a run left in the download folder, and in the runtime folder where earlier versions worked.
    static QStringList leftovers() {
        const auto namesIn = [](const QString& folder) {
            // Hidden and System bring in dot files and entries such as dangling links, which a
            // plain listing would pass over. A folder that does not exist gives an empty list and
            // so counts as nothing left.
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        return namesIn(UpdateInstaller::downloadFolder()) + namesIn(UpdateInstaller::temporaryFolder());
    }

    QString installed;
    QTemporaryDir update;
};

TEST_F(InstallPipelineTest, ASignedUpdateReplacesTheInstalledBundleAndTheNextLaunchFindsItDone) {
    // What an ended program left, here and where earlier versions worked, goes too.
    test::writeFile(UpdateInstaller::downloadFolder() + "/Vantle-update-extract/Vantle.app/old", "old");
    test::writeFile(UpdateInstaller::temporaryFolder() + "/Vantle-update-extract/zeros", QByteArray(4096, '\0'));
    test::writeFile(UpdateInstaller::temporaryFolder() + "/Vantle-update.zip", "PK");
    publish(test::zipOf(updateEntries()));
    EXPECT_EQ(install(), std::nullopt);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(installedVersion(), kNew);
    EXPECT_EQ(BundleSignature::verify(installed), std::nullopt);
    // The swap works with a second path next to the installed bundle; after a successful install
    // nothing may remain there.
    EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(installed)));
    // The quit may come after the panel has closed, so it has its own wait; the messages are
    // compared after that.
    ASSERT_TRUE(test::spinUntil([&] { return presenter.quits == 1; }));
    EXPECT_EQ(presenter.messages(), QStringList({"Update Installed"}));
    EXPECT_EQ(presenter.alerts[0].informative, "Vantle will restart now to finish applying v1.9.0-experimental.");
    EXPECT_TRUE(std::any_of(presenter.details.begin(), presenter.details.end(),
                            [](const QString& detail) { return detail.startsWith("100% · "); }));
    EXPECT_TRUE(presenter.details.contains("Verifying & installing " + kNew + "…"));

    // The next launch reads "ok", says nothing and deletes the file.
    EXPECT_EQ(test::readFile(UpdateInstaller::updateResultPath()), "ok|\n");
    UpdateInstaller::checkPreviousUpdateResult();
    test::spinPastTimersDueWithin(600);  // the report waits 0.6 s after the check
    EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::updateResultPath()));
    EXPECT_EQ(presenter.alerts.size(), 1);
}

// The download's helper would run as root if the installer took it: it must
// take the helper of the bundle already installed in /opt.
TEST_F(InstallPipelineTest, TheAdministratorsInstallRunsTheInstalledBundlesHelper) {
    // The downloaded helper leaves this file if it runs and then exits with 1, so a wrong choice
    // shows twice: by the mark and by a failed install.
    const QString mark = update.path() + "/downloaded-helper-ran";
    const QString downloaded = update.path() + "/Vantle.app";
    test::writeFile(BundleInstallation::helperPath(downloaded), ("#!/bin/sh\ntouch '" + mark + "'\nexit 1\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(BundleInstallation::helperPath(downloaded),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The helper was replaced after SetUp signed the bundle. Without a new signature the package
    // would be refused at the signature check, and the test would not reach the choice of helper.
    ASSERT_TRUE(test::signBundle(downloaded, key));
    // Stands in for pkexec: notes the program it is asked to run, then runs it.
    const QString launched = update.path() + "/launched";
    const QString launcher = update.path() + "/pkexec";
    // "$1" is the program the installer asks to have run as root. It is written down first because
    // exec replaces the script, and "$@" passes the arguments on unchanged so that the real
    // install takes place.
    test::writeFile(launcher, ("#!/bin/sh\nprintf '%s' \"$1\" > '" + launched + "'\nexec \"$@\"\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    BundleInstallation::setPrivilegeRunner({launcher});

    publish(test::zipOf(updateEntries()));
    EXPECT_EQ(install(), std::nullopt);
    EXPECT_EQ(test::readFile(launched), BundleInstallation::helperPath(installed).toUtf8());
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_EQ(installedVersion(), kNew);
}

// The helper's reason reaches the user: "Update Installed" once showed for an
// install that went wrong, and a generic failure hides why.
TEST_F(InstallPipelineTest, TheHelpersReasonForARefusalIsShown) {
    const QString launcher = update.path() + "/pkexec";
    // The script fails without running a helper, so the bundle is untouched. The apostrophe is
    // written as \047 for the shell's printf to turn into a character, since a literal one would
    // end the single-quoted text.
    test::writeFile(launcher,
                    "#!/bin/sh\nprintf 'vantle-update-helper: the update\\047s version 1.0.0 is not newer "
                    "than the installed 1.5.8\\n' >&2\nexit 1\n");
    ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    BundleInstallation::setPrivilegeRunner({launcher});
    publish(test::zipOf(updateEntries()));
    // The "vantle-update-helper: " prefix and the line end are taken off the helper's output
    // before it goes into the sentence.
    EXPECT_EQ(install(),
              "Could not replace Vantle in /opt: the update's version 1.0.0 is not newer than the installed "
              "1.5.8. The installed Vantle was kept. Download the App ZIP from " +
                  UpdateChecker::productPageText() + ".");
    EXPECT_EQ(installedVersion(), "v1.5.8");
}

// What the administrator's install said when it failed lands in the update
// log as the update script logs the helper: each line stamped and cut.
TEST_F(InstallPipelineTest, AFailedAdministratorsInstallLogsEachLineStampedAndCut) {
    const QString launcher = update.path() + "/pkexec";
    // The output has three parts: a short line, 1500 times "h" to exceed the length limit for a
    // line, and ten short lines to exceed the number of lines kept. Each "more" starts with its
    // own line break, so the first of them also ends the long line.
    test::writeFile(launcher,
                    "#!/bin/sh\nprintf 'helper: could not swap\\n' >&2\n"
                    "head -c 1500 /dev/zero | tr '\\0' h >&2\n"
                    "for n in 1 2 3 4 5 6 7 8 9 10; do printf '\\nmore %s' \"$n\" >&2; done\nexit 1\n");
    ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    BundleInstallation::setPrivilegeRunner({launcher});
    // The log may already hold lines, so what this run adds is read from the old size onwards.
    const qsizetype before = test::readFile(UpdateInstaller::updateLogPath()).size();

    publish(test::zipOf(updateEntries()));
    const std::optional<QString> failure = install();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Could not replace Vantle in /opt")) << failure->toStdString();
    EXPECT_EQ(installedVersion(), "v1.5.8");

    const QString logged = QString::fromUtf8(test::readFile(UpdateInstaller::updateLogPath()).mid(before));
    QStringList words;
    for (const QString& line : logged.split(u'\n', Qt::SkipEmptyParts)) {
        // "[" is at 0 and "] " at 21, which leaves 20 characters for the stamp and starts the text
        // at 23.
        ASSERT_TRUE(line.startsWith(u'[') && line.indexOf("] ") == 21) << line.left(40).toStdString();
        words.append(line.mid(23));
    }
    const QString ellipsis(u'\u2026');
    const qsizetype max = UpdateInstaller::kMaxUpdateLogLineChars;
    // Eight lines are kept: the helper's first one behind the status, the long one and "more 1" to
    // "more 6". A lone ellipsis stands for "more 7" to "more 10". The long line is cut to max - 1
    // characters plus its ellipsis, so it is exactly max long.
    const QStringList failed{"Admin install failed (status 1): helper: could not swap",
                             QString(max - 1, u'h') + ellipsis,
                             "more 1",
                             "more 2",
                             "more 3",
                             "more 4",
                             "more 5",
                             "more 6",
                             ellipsis};
    // Other steps of the run may log before and after, so the block is found by its first line and
    // compared over its own length.
    const qsizetype at = words.indexOf(failed.first());
    ASSERT_GE(at, 0) << logged.toStdString();
    EXPECT_EQ(words.mid(at, failed.size()), failed);
}

// Each case downloads, checks and unpacks a whole package: the cases come in
// groups, a test each, so that none runs long on a loaded machine.
TEST_F(InstallPipelineTest, APackageWithoutItsDigestOrSignatureIsRefusedAndTheInstalledProgramStays) {
    const QString page = UpdateChecker::productPageText();
    test::SigningKey stranger = test::SigningKey::generate();
    QTemporaryDir other;
    test::makeBundle(other.path() + "/Vantle.app", kNew);
    ASSERT_TRUE(test::signBundle(other.path() + "/Vantle.app", stranger));
    QTemporaryDir plain;
    test::makeBundle(plain.path() + "/Vantle.app", kNew);

    // 64 times "a" has the form of a SHA-256, so it fails as a mismatch and not as an invalid
    // digest. The other two packages are published with their true digest: they pass the hash
    // check and are stopped by the signature, one signed with a different key and one not signed.
    expectRefused({
        {"wrong hash", [&] { publish(test::zipOf(updateEntries()), QByteArray(64, 'a')); },
         "Update package failed integrity check (SHA-256 mismatch). Refusing to install. Re-download from " + page +
             "."},
        {"bad signature", [&] { publish(test::zipOf(test::entriesOf(other.path() + "/Vantle.app", "Vantle.app/"))); },
         "Staged app failed code signature verification. Refusing to install. Re-download from " + page + "."},
        {"unsigned", [&] { publish(test::zipOf(test::entriesOf(plain.path() + "/Vantle.app", "Vantle.app/"))); },
         "Staged app failed code signature verification. Refusing to install. Re-download from " + page + "."},
    });
}

TEST_F(InstallPipelineTest, APackageWithAnEntryOutsideItsFolderOrALinkIsRefusedAndTheInstalledProgramStays) {
    QList<ZipEntry> slip = updateEntries();
    // Packages are unpacked in Vantle-update-extract inside the download folder. From Vantle.app
    // there, the first ".." leads to the extract folder, the second to the download folder and the
    // third to its parent, where the last check of this test looks for "escaped".
    slip.prepend({"Vantle.app/../../../escaped", "x"});
    QList<ZipEntry> linked = updateEntries();
    // The link comes last, after the ordinary entries, so the refusal must also leave nothing of
    // what stood before it in the archive.
    linked.append({"Vantle.app/Contents/Resources/passwd", "/etc/passwd", ZipEntry::Kind::link, 0777});

    expectRefused({
        {"zip-slip entry", [&] { publish(test::zipOf(slip)); },
         "Could not extract Vantle-exp.zip: unsafe entry name \"Vantle.app/../../../escaped\""},
        {"symlink entry", [&] { publish(test::zipOf(linked)); },
         "Could not extract Vantle-exp.zip: link entry \"Vantle.app/Contents/Resources/passwd\""},
    });
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(UpdateInstaller::downloadFolder()).path() + "/escaped"));
}

TEST_F(InstallPipelineTest, ADownloadThatIsNotThePackageIsRefusedAndTheInstalledProgramStays) {
    const QByteArray good = test::zipOf(updateEntries());
    const QString page = UpdateChecker::productPageText();

    expectRefused({
        {"HTML page",
         [&] {
             publish(good);
             serve("/vantle/Vantle-exp.zip", HttpsTestServer::Response::html("<!DOCTYPE html><p>moved</p>", 200));
         },
         "Got an HTML error page instead of the App ZIP (missing file on server). Download Vantle-exp.zip manually from " +
             page + "."},
        {"truncated download",
         [&] {
             publish(good);
             // The header promises the full size and the body is half of it. The expected text is
             // empty because the wording after "Could not download" is left open here.
             serve("/vantle/Vantle-exp.zip",
                   HttpsTestServer::Response{200,
                                             {{"Content-Length", QByteArray::number(good.size())}},
                                             good.left(good.size() / 2),
                                             true,
                                             false});
         },
         ""},
        {"redirect off the list",
         [&] {
             publish(good);
             // Names under .invalid are reserved and do not resolve, so the expected text can come
             // from the allow-list check but not from an attempt to connect.
             serve("/vantle/Vantle-exp.zip",
                   HttpsTestServer::Response::redirect(QUrl("https://downloads.example.invalid/x.zip")));
         },
         "Could not download Vantle-exp.zip: Redirected to a host that is not on the allow-list."},
        {"missing file",
         [&] {
             publish(good);
             files.remove("/vantle/Vantle-exp.zip");
         },
         "Server returned HTTP 404 for Vantle-exp.zip. Download the App ZIP manually from " + page + "."},
    });
}

// What a hostile host sends is refused early: nothing large is written, and
// whatever was written is gone afterwards.
TEST_F(InstallPipelineTest, OversizedStalledOrEncodedPackagesAreRefusedAndLeaveNothing) {
    const QByteArray good = test::zipOf(updateEntries());
    const QString page = UpdateChecker::productPageText();
    // No bundle: a padding large enough for the size check, and what a bomb adds.
    QByteArray noise(1'500'000, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QList<ZipEntry> noBundle{{"padding.bin", noise}};
    QList<ZipEntry> bomb = noBundle;
    const QByteArray zeros(50 << 20, '\0');
    // Two files of 50 MiB expand to 100 MiB. They have to be compressed in the ZIP: stored as they
    // are, they would be refused for the size of the download before anything is extracted.
    for (const char* name : {"zeros-1", "zeros-2"}) bomb.append({name, zeros, ZipEntry::Kind::file, 0644, true});

    expectRefused({
        {"no bundle", [&] { publish(test::zipOf(noBundle)); },
         "Vantle.app not found inside Vantle-exp.zip. Download manually from " + page + "."},
        {"a bomb", [&] { publish(test::zipOf(bomb)); },
         "Could not extract Vantle-exp.zip: archive expands beyond its limit"},
        {"larger than a package can be",
         [&] {
             publish(good);
             // One byte more than 64 MiB.
             serve("/vantle/Vantle-exp.zip", HttpsTestServer::Response{200, {}, QByteArray((64 << 20) + 1, 'P')});
         },
         "Could not download Vantle-exp.zip: The answer is larger than allowed."},
        {"trickled",
         [&] {
             publish(good);
             serve("/vantle/Vantle-exp.zip", HttpsTestServer::Response{200, {}, good, true, true, 100});
             // Set before install() starts the transfer; expectRefused() puts it back for the next
             // case.
             UpdateInstaller::setStallWindowForTesting(3000);
         },
         "Could not download Vantle-exp.zip: The transfer stalled."},
        {"gzip-encoded",
         [&] {
             publish(good);
             // The installer is expected to keep the body as it was sent. Gzip data does not begin
             // with "PK", so it fails as no ZIP; had the encoding been undone, the good package
             // would have been installed.
             serve("/vantle/Vantle-exp.zip",
                   HttpsTestServer::Response{200, {{"Content-Encoding", "gzip"}}, gzipped(good)});
         },
         "Downloaded file is not a valid ZIP archive. Try again or use the website."},
    });
}

// Where packages are, by name, under `folder`.
QStringList packagesUnder(const QString& folder) {
    QStringList found;
    // The pattern matches both the ZIP and the extract folder. A partial download stored under
    // some other name is not found, unlike in leftovers(), which lists whatever is there.
    QDirIterator it(folder, {"Vantle-update*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// A package and what it expands to are staged on disk: the runtime folder is
// memory on most desktops, and a bomb written there fills it.
TEST_F(InstallPipelineTest, APackageIsStagedInTheCacheNotTheRuntimeFolder) {
    publish(test::zipOf(updateEntries()));
    QStringList inCache;
    QStringList inRuntime;
    // The look has to happen during the install, since the staged files are gone once install()
    // returns.
    presenter.whenIndeterminate = [&] {
        inCache = packagesUnder(platform::Paths::cacheHome());
        inRuntime = packagesUnder(runtime.path());
    };
    EXPECT_EQ(install(), std::nullopt);
    // Also shows that the hook ran at all; without this the empty runtime list below would prove
    // nothing.
    EXPECT_NE(inCache.join(' ').toStdString(), "");
    EXPECT_EQ(inRuntime.join(' ').toStdString(), "");
}

// A package takes its name once all of it came: a transfer under way or cut
// leaves none anywhere.
TEST_F(InstallPipelineTest, APackageTakesItsNameOnlyOnceWhole) {
    const QByteArray good = test::zipOf(updateEntries());
    publish(good);
    // Kept under way long enough to look, then ended by the stall check.
    serve("/vantle/Vantle-exp.zip", HttpsTestServer::Response{200, {}, good, true, true, 100});
    UpdateInstaller::setStallWindowForTesting(3000);
    // Calls the installer directly, because the fixture's install() would wait for the end and the
    // folders must be seen while bytes are still coming.
    UpdateInstaller::install(kNew);
    ASSERT_TRUE(test::spinUntil([&] { return !presenter.progressTotals.isEmpty(); }, 60'000)) << "no bytes came";
    EXPECT_EQ(packagesUnder(platform::Paths::cacheHome()).join(' ').toStdString(), "");
    EXPECT_EQ(packagesUnder(runtime.path()).join(' ').toStdString(), "");
    ASSERT_TRUE(test::spinUntil([&] { return presenter.panelEvents.contains("close"); }, 60'000));
    test::drainMainThread();
    EXPECT_EQ(presenter.messages(), QStringList({"Update Failed"}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST(DownloadChecks, TheFileMustBeAZipOfSomeSizeWithThePublishedDigest) {
    QTemporaryDir folder;
    // Each call overwrites the same file, so a path returned earlier then holds the newer bytes.
    const auto fileOf = [&](const QByteArray& bytes) {
        const QString path = folder.path() + "/Vantle-update.zip";
        test::writeFile(path, bytes);
        return path;
    };
    // The beginning of the file is judged before its size: the short texts get a message about
    // their kind, and so do three bytes that start with "PK". With the two bytes of "PK",
    // 1,399,997 more make 1,399,999, one too few, and 1,399,998 more make 1,400,000, which passes.
    const struct {
        QByteArray bytes;
        QString failure;
    } cases[] = {
        {"<!DOCTYPE html>",
         "Got an HTML error page instead of the App ZIP (missing file on server). Download a.zip manually from vantle.app/vantle."},
        {"<html><body>", "Downloaded file is not a valid ZIP archive. Try again or use the website."},
        {"PK\x03", "Downloaded file is not a valid ZIP archive. Try again or use the website."},
        {"PK" + QByteArray(1'399'997, 'x'),
         "Downloaded package is too small (1399999 bytes). Try again or use the website."},
        {"PK" + QByteArray(1'399'998, 'x'), {}},
    };
    for (const auto& c : cases) {
        const auto failure = UpdateInstaller::checkDownloadedFile(fileOf(c.bytes), "a.zip");
        EXPECT_EQ(failure.value_or(QString()), c.failure) << c.bytes.left(16).toStdString();
    }
    EXPECT_EQ(UpdateInstaller::checkDownloadedFile(folder.path() + "/none.zip", "a.zip"),
              "Download did not save a.zip. Try again or use the website.");

    const QString path = fileOf("PK payload");
    const QString sha = QString::fromLatin1(QCryptographicHash::hash("PK payload", QCryptographicHash::Sha256).toHex());
    // White space around the digest and upper-case hex digits are accepted.
    EXPECT_EQ(UpdateInstaller::verifyZipHash(path, " " + sha.toUpper() + "\n"), std::nullopt);
    EXPECT_EQ(UpdateInstaller::verifyZipHash(path, std::nullopt), std::nullopt);
    // 63 digits, 65 digits, and 64 characters with a "g" among them. The file named does not
    // exist, so the message about the digest shows that its form is checked before the file is
    // opened.
    for (const QString& invalid : {sha.left(63), sha + "0", sha.left(63) + "g"})
        EXPECT_EQ(UpdateInstaller::verifyZipHash(folder.path() + "/none.zip", invalid),
                  "Server published an invalid SHA-256 for the update package.");
    EXPECT_EQ(UpdateInstaller::verifyZipHash(folder.path() + "/none.zip", sha),
              "Could not hash the downloaded update package.");
}

TEST(ProgressTexts, BytesAndPercentages) {
    const struct {
        // The unit is chosen by the byte count before rounding: 1,048,575 is still below 1 M and
        // rounds up to 1024 K, while one byte more gives 1.0 M.
        qint64 bytes;
        const char* text;
    } sizes[] = {{1023, "1023 B"}, {1024, "1 K"}, {1'048'575, "1024 K"}, {1'048'576, "1.0 M"}, {0, "0 B"}};
    for (const auto& c : sizes) EXPECT_EQ(UpdateInstaller::formatByteCount(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(UpdateInstaller::progressDetail(512, 1024, "v2"), "50% · 512 B of 1 K");
    // 4096 of 1024 would be 400%; the percentage is capped at 100 and the byte counts are shown as
    // they are. A total of -1 means the size is unknown, so the next text has the version in place
    // of a percentage.
    EXPECT_EQ(UpdateInstaller::progressDetail(4096, 1024, "v2"), "100% · 4 K of 1 K");
    EXPECT_EQ(UpdateInstaller::progressDetail(2048, -1, "v2"), "2 K downloaded · v2");
    EXPECT_EQ(UpdateInstaller::downloadCandidates("Vantle-v2.zip", "v2 beta").size(), 3);
    // The space in the version has to be escaped as %20 in the path.
    EXPECT_EQ(UpdateInstaller::downloadCandidates("Vantle-v2.zip", "v2 beta")[1].toString(QUrl::FullyEncoded),
              "https://vantle.github.io/releases/download/v2%20beta/Vantle-v2.zip");
}

}  // namespace
}  // namespace vantle
