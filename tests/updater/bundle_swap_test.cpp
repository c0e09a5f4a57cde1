/*
 * Tests replacing an installed bundle by a staged one, under a temporary system root. The swap is
 * driven in three ways: by calling BundleSwap::install with a callback at each step, by running
 * the real helper process, and by running the bash script that waits for the program to end. The
 * steps come in the order copying, copied, verified, exchanged, and the callback lets a test
 * change the disk between two of them. Afterwards the tests look at what the target runs and
 * whether the work folder beside it is gone. The last tests cover the result file that the next
 * launch reads.
 */
#include "updater/bundle_swap.h"

#include "support/build_paths.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/open_files.h"
#include "updater/tree_removal.h"
#include "updater/update_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// An installed, signed bundle and a signed update staged beside it.
class BundleSwapTest : public test::UpdateHostTest {
protected:
    void SetUp() override {
        test::UpdateHostTest::SetUp();
        // The base class sets up first because these paths hang off its system root. Both bundles
        // are signed with one key, so they differ in version and not in validity.
        target = systemRoot.path() + "/opt/Vantle.app";
        staged = systemRoot.path() + "/staged/Vantle.app";
        test::makeBundle(target, "v1.5.8");
        test::makeBundle(staged, "v1.9.0");
        ASSERT_TRUE(test::signBundle(target, key) && test::signBundle(staged, key));
    }

    // Runs the real helper, stopped (killed) at `step` when one is given.
    int runHelper(const QString& to, std::optional<BundleSwap::Step> step = std::nullopt) {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The step travels as its number in the environment, since the helper is a separate
        // process and cannot take a callback.
        if (step) environment.insert("VANTLE_UPDATE_HELPER_STOP_AT", QString::number(int(*step)));
        helper.setProcessEnvironment(environment);
        helper.start(test::updateHelperPath(), {staged, to});
        // The result is the helper's exit code, or -1 if a signal ended it, or -2 if it did not
        // finish within 30 seconds. Neither can be mistaken for an exit code, which is not
        // negative.
        if (!helper.waitForFinished(30'000)) return -2;
        return helper.exitStatus() == QProcess::CrashExit ? -1 : helper.exitCode();
    }

    QString target;
    QString staged;
};

TEST_F(BundleSwapTest, AKillAtAnyStepLeavesARunnableSignedProgramAndTheNextRunFinishes) {
    using Step = BundleSwap::Step;
    for (Step step : {Step::copying, Step::copied, Step::verified, Step::exchanged}) {
        // The previous round ended with 1.9.0 in place, so the old version is put back before the
        // next kill.
        test::makeBundle(target, "v1.5.8");
        ASSERT_TRUE(test::signBundle(target, key));
        EXPECT_EQ(runHelper(target, step), -1) << int(step);
        const QString running = test::runBundle(target);
        // The exchange is the single point where the program changes: a kill before it leaves
        // 1.5.8, a kill after it leaves 1.9.0, and no step leaves a mixture.
        EXPECT_EQ(running, step == Step::exchanged ? "v1.9.0" : "v1.5.8") << int(step);
        EXPECT_EQ(BundleSignature::verify(target), std::nullopt) << int(step);

        // This run starts with whatever the killed one left in the work folder. It has to cope
        // with that, finish the update and remove the folder.
        EXPECT_EQ(runHelper(target), 0) << int(step);
        EXPECT_EQ(test::runBundle(target), "v1.9.0") << int(step);
        EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target))) << int(step);
    }
}

TEST_F(BundleSwapTest, TheHelperRefusesOtherTargetsAndABundleThatFailsItsCheck) {
    EXPECT_EQ(runHelper(systemRoot.path() + "/elsewhere/Vantle.app"), 1);
    // This path leads to the real target, but it is spelled with "..", and that alone gets it
    // refused.
    EXPECT_EQ(runHelper(target + "/../../opt/Vantle.app"), 1);
    // A copy that changed under the helper is checked again before it goes in.
    EXPECT_EQ(BundleSwap::install(staged, target, {::getuid()},
                                  [&](BundleSwap::Step step) {
                                      // The staged bundle was good when it was checked and copied.
                                      // The change is made in the copy, so only a second check, on
                                      // the copy itself, can notice it.
                                      if (step == BundleSwap::Step::copied)
                                          test::writeFile(BundleSwap::besidePath(target) + "/Contents/MacOS/Vantle",
                                                          "#!/bin/sh\necho evil\n");
                                  }),
              QString("the copy failed its signature check: files differ from the signed manifest"));
    EXPECT_EQ(test::runBundle(target), "v1.5.8");
    EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target)));

    // The flag narrows the choice: with true the path under a home folder is refused, with false
    // the same path is accepted. A path without the "opt" folder or a relative one is refused even
    // then.
    EXPECT_TRUE(BundleSwap::isAcceptableTarget("/opt/Vantle.app", true));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("/home/u/.local/opt/Vantle.app", true));
    EXPECT_TRUE(BundleSwap::isAcceptableTarget("/home/u/.local/opt/Vantle.app", false));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("/home/u/Vantle.app", false));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("relative/opt/Vantle.app", false));
}

// Another user on the machine once swapped the staged 1.9.0 for an older
// bundle signed with the same key, and the helper put it in /opt as root.
TEST_F(BundleSwapTest, OnlyAStagedTreeOfTheUserWhoAskedWhichNobodyElseCanWriteGoesIn) {
    const auto folderOf = [&](const char* inside) { return staged + "/" + inside; };
    // 0775 opens the folder to its group alone, and that already counts as other users being able
    // to write. The failure names the place inside the tree, and for the top just the tree.
    const struct {
        const char* what;
        QString path;
        mode_t mode;
        QString failure;
    } cases[] = {
        {"the tree's top", staged, 0777, "other users can write to the staged update"},
        {"a folder in it", folderOf("Contents/MacOS"), 0775,
         "other users can write to the staged update/Contents/MacOS"},
        {"a file in it", folderOf("Contents/Info.plist"), 0666,
         "other users can write to the staged update/Contents/Info.plist"},
    };
    for (const auto& c : cases) {
        // The mode is kept so that it can be put back, or the next case would stop at this one's
        // path. Masking with 07777 drops the file type from st_mode, as 0100644 becomes 0644.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &before), 0);
        ::chmod(QFile::encodeName(c.path).constData(), c.mode);
        EXPECT_EQ(BundleSwap::install(staged, target, {::getuid()}), c.failure) << c.what;
        // The check walks the tree with open files, and leaving early on a refusal must still
        // close them.
        EXPECT_EQ(test::openFilesUnder(systemRoot.path()), 0) << c.what << ": the refused walk closed all it opened";
        ::chmod(QFile::encodeName(c.path).constData(), before.st_mode & 07777);
        EXPECT_EQ(test::runBundle(target), "v1.5.8") << c.what;
    }
    // The tree belongs to the user running the test, so naming the next uid as the one who asked
    // makes its owner wrong without needing a second account.
    const uid_t other = ::getuid() + 1;
    EXPECT_EQ(
        BundleSwap::install(staged, target, {other}),
        QString("the staged update belongs to uid %1, not to the user who asked (uid %2)").arg(::getuid()).arg(other));
    EXPECT_EQ(test::runBundle(target), "v1.5.8");
    EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target)));
}

TEST_F(BundleSwapTest, AnOlderOrTheSameVersionIsRefusedWhereOnlyNewerMayGoIn) {
    QTemporaryDir other;
    const QString older = other.path() + "/Vantle.app";
    // One lower version and one equal to the installed one: "newer" is strict, so reinstalling
    // 1.5.8 is refused too.
    for (const char* version : {"v1.0.0", "v1.5.8"}) {
        TreeRemoval::remove(older);
        test::makeBundle(older, version);
        ASSERT_TRUE(test::signBundle(older, key));
        // The second value in the braces asks for newer versions only. version + 1 skips the
        // leading "v", as the message gives bare numbers.
        EXPECT_EQ(BundleSwap::install(older, target, {::getuid(), true}),
                  QString("the update's version %1 is not newer than the installed 1.5.8")
                      .arg(QString::fromLatin1(version + 1)))
            << version;
        EXPECT_EQ(test::runBundle(target), "v1.5.8") << version;
        EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target))) << version;
    }
    // For the user's own copy the older build they chose goes in.
    EXPECT_EQ(BundleSwap::install(older, target, {::getuid(), false}), std::nullopt);
    EXPECT_EQ(test::runBundle(target), "v1.5.8");
    EXPECT_EQ(BundleSwap::install(staged, target, {::getuid(), true}), std::nullopt);
    EXPECT_EQ(test::runBundle(target), "v1.9.0");
}

// What is copied is the tree that was checked, whatever is at its path by then.
TEST_F(BundleSwapTest, ABundleSwappedInAfterTheCheckIsNeverCopied) {
    QTemporaryDir other;
    const QString older = other.path() + "/Vantle.app";
    test::makeBundle(older, "v1.0.0");
    // The older bundle has a valid signature by the same key, so checking the signature of the
    // copy would not tell it from the right one.
    ASSERT_TRUE(test::signBundle(older, key));
    const QString checked = staged + ".checked";
    const auto result = BundleSwap::install(staged, target, {::getuid(), true}, [&](BundleSwap::Step step) {
        if (step != BundleSwap::Step::copying) return;
        // The swap happens once the staged tree has passed its checks but before its files are
        // copied. A folder that is already open stays the same folder when it is renamed, so a
        // copy made through it still gets 1.9.0, while one that went back to the path would get
        // 1.0.0.
        ASSERT_TRUE(QFile::rename(staged, checked));
        ASSERT_TRUE(QFile::rename(older, staged));
    });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(test::runBundle(target), "v1.9.0");
}

TEST_F(BundleSwapTest, TheUserScriptWaitsForTheProgramThenInstallsAndLeavesItsResult) {
    const QString userTarget = UpdateInstaller::userInstallDestination();
    test::makeBundle(userTarget, "v1.5.8");
    ASSERT_TRUE(test::signBundle(userTarget, key));
    // The script and its arguments as the installer makes them; only the
    // program it waits for stands in for this test's own process.
    QStringList arguments;
    int started = 0;
    // The starter records the arguments instead of launching anything. Returning true tells the
    // installer that the script is running.
    BundleInstallation::setScriptStarter([&](const QStringList& given) {
        arguments = given;
        ++started;
        return true;
    });
    EXPECT_EQ(BundleInstallation::installStagedApp(staged, systemRoot.path() + "/home/.local/opt/Vantle.app").failure,
              BundleInstallation::refusedDestinationText());
    // The destination is judged before the script is started, so a refusal must leave the counter
    // at 0.
    EXPECT_EQ(started, 0);
    const BundleInstallation::Outcome outcome = BundleInstallation::installStagedApp(staged, userTarget);
    ASSERT_EQ(outcome.failure, std::nullopt);
    // The install happens after the program has ended, so at this point it is merely under way.
    EXPECT_FALSE(outcome.installedNow);
    ASSERT_EQ(started, 1);
    // The seven arguments are the script, the staged bundle, the destination, the process to wait
    // for, the log, the result file and the helper. The code below relies on the destination being
    // at index 2 and the process id at index 3.
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments[3], QString::number(::getpid()));
    const auto startScript = [&](QProcess& script, qint64 program, const QString& target) {
        QStringList given = arguments;
        given[2] = target;
        given[3] = QString::number(program);
        script.start("/bin/bash", given);
    };

    // Stands in for the running Vantle: a process that is not our child, as
    // Vantle is not the script's, so nothing here has to reap it.
    const auto startProgram = [](const char* seconds) {
        QProcess shell;
        // The shell puts sleep in the background, prints its id and exits. The output of sleep is
        // redirected because it would otherwise hold the pipe open after the shell is gone.
        shell.start("/bin/sh", {"-c", QString("sleep %1 >/dev/null 2>&1 & echo $!").arg(seconds)});
        shell.waitForFinished();
        return QString::fromLatin1(shell.readAllStandardOutput()).trimmed().toLongLong();
    };
    // Signal 0 sends nothing and only asks whether the process exists. An unreaped child would
    // still count as existing, which is why the program must not be a child of this test.
    const auto running = [](qint64 pid) { return ::kill(pid_t(pid), 0) == 0; };
    QProcess helper;
    QFile::remove(UpdateInstaller::updateResultPath());
    // A child process inherits the umask, and with 0 a file created with default modes would be
    // open to everyone. The script must therefore narrow the mode itself. The old umask returns as
    // soon as the script has started.
    const mode_t umask = ::umask(0);
    startScript(helper, 0, systemRoot.path() + "/elsewhere/Vantle.app");
    ::umask(umask);
    ASSERT_TRUE(helper.waitForFinished(30'000));
    EXPECT_EQ(helper.exitCode(), 1);
    EXPECT_EQ(test::readFile(UpdateInstaller::updateResultPath()), "fail|Refusing unexpected install path\n");
    EXPECT_EQ(test::modeOf(UpdateInstaller::updateResultPath()), 0600u) << "the user's alone, whatever the umask";

    // Half a second is long enough for the program to be alive when the script starts, so the
    // script really has to wait for it.
    qint64 program = startProgram("0.5");
    ASSERT_GT(program, 0);
    startScript(helper, program, arguments[2]);
    ASSERT_TRUE(helper.waitForFinished(30'000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(running(program)) << "it waited for the program to end";
    EXPECT_EQ(test::runBundle(userTarget), "v1.9.0");
    EXPECT_EQ(test::readFile(UpdateInstaller::updateResultPath()), "ok|\n");

    // Killed while it waits: "pending" stays, and the next launch reports it.
    program = startProgram("30");
    startScript(helper, program, arguments[2]);
    // The kill must come after the script has written its "pending" line. Killing it earlier would
    // leave the result of the previous run in place.
    ASSERT_TRUE(
        test::spinUntil([&] { return test::readFile(UpdateInstaller::updateResultPath()).startsWith("pending|"); }));
    helper.kill();
    helper.waitForFinished();
    ::kill(pid_t(program), SIGKILL);
    EXPECT_EQ(test::runBundle(userTarget), "v1.9.0");
    // Reading the result shows the alert and removes the file, so the launch after that does not
    // report the same update again.
    UpdateInstaller::checkPreviousUpdateResult();
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(presenter.alerts[0].message, "Previous Update Did Not Complete");
    EXPECT_TRUE(presenter.alerts[0].informative.startsWith("Update in progress…\n\nCheck "));
    EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::updateResultPath()));
}

// Every line the user script writes into the update log is cut as the
// program cuts its own, the helper's words as much as the script's.
TEST_F(BundleSwapTest, EveryLineTheUserScriptLogsIsCut) {
    const QString script = systemRoot.path() + "/apply.sh";
    test::writeFile(script, BundleInstallation::applyScript().toUtf8());
    // A helper that says a lot: on its output (not logged), then on its
    // error output a long line, a long line of two-byte characters and a
    // last line without its line feed.
    const QString helper = systemRoot.path() + "/talkative-helper";
    // The error output holds 100000 letters h in one line, then 3000 characters of two bytes each,
    // then "last words". Exit code 1 makes the script report a failure as well, so logging and
    // reporting are checked in one run.
    test::writeFile(helper,
                    "#!/bin/sh\nprintf 'not for the log\\n'\n"
                    "head -c 100000 /dev/zero | tr '\\0' h >&2; printf '\\n' >&2\n"
                    "head -c 3000 /dev/zero | sed 's/\\x0/\\xc3\\xa9/g' >&2; printf '\\nlast words' >&2\n"
                    "exit 1\n");
    ASSERT_TRUE(QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner));
    const QString log = systemRoot.path() + "/update.log";
    const QString result = systemRoot.path() + "/update-result.txt";
    // A destination far longer than a line, as the script logs it first.
    const QString longTarget = QString("/x").repeated(1500) + "/opt/Vantle.app";
    QProcess run;
    // No process has this id (above any pid_max), so nothing is waited for.
    run.start("/bin/bash", {script, staged, longTarget, "99999999", log, result, helper});
    ASSERT_TRUE(run.waitForFinished(30'000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(test::readFile(result).startsWith("fail|Could not put the update in place"));

    const QStringList lines = QString::fromUtf8(test::readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    QStringList words;
    for (const QString& line : lines) {
        // A line begins with "[", 20 characters of time and "] ", so its text starts at index 23.
        // The time varies and is dropped before comparing.
        ASSERT_TRUE(line.startsWith(u'[') && line.indexOf("] ") == 21) << line.left(40).toStdString();
        words.append(line.mid(23));
    }
    const QString ellipsis(u'\u2026');
    // The limit covers the text after the time and includes the ellipsis: max - 1 characters plus
    // one. It counts characters and not bytes, so the line of two-byte letters keeps as many as
    // the line of h.
    const qsizetype max = UpdateInstaller::kMaxUpdateLogLineChars;
    // The whole list is compared, so this also shows that the helper's standard output stayed out
    // of the log.
    EXPECT_EQ(words,
              (QStringList{("apply-update pid=99999999 dest=" + longTarget).left(max - 1) + ellipsis,
                           QString(max - 1, u'h') + ellipsis, QString(max - 1, u'\u00e9') + ellipsis, "last words"}));
}

// A folder of the user's that an attacker would have the updater empty.
struct Victim {
    QTemporaryDir folder;
    QString keep() const { return folder.path() + "/keep"; }
    Victim() { test::writeFile(keep(), "mine"); }
    // The content is compared, so a rewritten file counts as harm just as a deleted one does.
    bool intact() const { return test::readFile(keep()) == "mine"; }
};

TEST_F(BundleSwapTest, NoPlantedLinkOrSwapDuringTheExchangeReachesAnotherFolder) {
    using Step = BundleSwap::Step;
    const QString beside = BundleSwap::besidePath(target);
    const QString moved = systemRoot.path() + "/moved";
    // `before` prepares the disk ahead of the install, and `during` runs when step `at` is
    // reached. No failure text means the install must succeed, as it does for links planted in the
    // work folder: the link goes, but what it leads to stays.
    const struct {
        const char* what;
        std::function<void(const Victim&)> before;
        std::optional<Step> at;
        std::function<void(const Victim&)> during;
        std::optional<QString> failure;
        QString runs;  // what the target runs afterwards; empty when it is not a bundle
    } cases[] = {
        {"a link planted at the work folder",
         [&](const Victim& v) { QFile::link(v.folder.path(), beside); },
         std::nullopt,
         {},
         std::nullopt,
         "v1.9.0"},
        {"a link planted inside the work folder",
         [&](const Victim& v) {
             // This looks like the remains of an interrupted run. Emptying it must take away the
             // link without descending through it into the victim's folder.
             QDir().mkpath(beside + "/Contents");
             QFile::link(v.folder.path(), beside + "/Contents/Resources");
         },
         std::nullopt,
         {},
         std::nullopt,
         "v1.9.0"},
        {"an installed bundle that is a link",
         [&](const Victim& v) {
             QDir(target).removeRecursively();
             QFile::link(v.folder.path(), target);
         },
         std::nullopt,
         {},
         QString("the installed bundle is a link or no folder: ") + target,
         ""},
        {"the target swapped for a link at the exchange",
         {},
         Step::verified,
         [&](const Victim& v) {
             // At this step the copy has been verified and the exchange comes next, so any look at
             // the target taken earlier is out of date. The swap has to be noticed from what was
             // actually exchanged.
             QDir().rename(target, moved);
             QFile::link(v.folder.path(), target);
         },
         QString("the installed bundle changed during the exchange: ") + target,
         ""},
        {"the target swapped for another folder at the exchange",
         {},
         Step::verified,
         [&](const Victim& v) {
             // The victim's own folder becomes the target, and a link at its old place leads to
             // the file in there. intact() thus reads through the target path, and it holds only
             // if that folder is back at the target with its content untouched.
             QDir().rename(target, moved);
             QDir().rename(v.folder.path(), target);
             QDir().mkpath(v.folder.path());
             QFile::link(target + "/keep", v.keep());
         },
         QString("the installed bundle changed during the exchange: ") + target,
         ""},
        {"what went in fails its check",
         {},
         Step::exchanged,
         [&](const Victim&) { test::writeFile(target + "/Contents/MacOS/Vantle", "#!/bin/sh\necho evil\n"); },
         QString("the installed bundle failed its signature check: files differ from the signed manifest"),
         "v1.5.8"},
    };
    for (const auto& c : cases) {
        // A case may leave a link at the target, and makeBundle would then write through it into
        // another folder. All three paths are removed before the new bundle is made.
        TreeRemoval::remove(target);
        TreeRemoval::remove(beside);
        TreeRemoval::remove(moved);
        test::makeBundle(target, "v1.5.8");
        ASSERT_TRUE(test::signBundle(target, key));
        const Victim victim;
        if (c.before) c.before(victim);
        const auto result = BundleSwap::install(staged, target, {::getuid()}, [&](Step step) {
            // An unset `at` equals no step, so the empty `during` of such a case is not called;
            // calling an empty std::function throws.
            if (c.at == step) c.during(victim);
        });
        EXPECT_EQ(result, c.failure) << c.what;
        EXPECT_TRUE(victim.intact()) << c.what;
        if (!c.runs.isEmpty()) {
            // In the last case the check after the exchange fails with the new bundle already in
            // place. Ending on 1.5.8 shows that the old one was kept until then and put back.
            EXPECT_EQ(test::runBundle(target), c.runs) << c.what;
        }
    }
}

TEST_F(BundleSwapTest, TheHelperChecksWhatTheSignatureListsBeforeItCopies) {
    const auto sparse = [](const QString& path, qint64 size) {
        QFile file(path);
        // ReadWrite does not truncate, so padding.bin keeps its content and only grows, and a file
        // that does not exist is created. The new length takes up hardly any disk space.
        return file.open(QIODevice::ReadWrite) && file.resize(size);
    };
    // The failures are about names, sizes and file types, which can be learned without reading a
    // gigabyte of data. None of them is the digest mismatch that reading the files would give.
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        QString failure;
    } cases[] = {
        {"an unlisted sparse file",
         [&](const QString& b) { ASSERT_TRUE(sparse(b + "/Contents/Resources/huge", qint64(1) << 30)); },
         "not in the signed manifest: Contents/Resources/huge"},
        {"a listed file grown sparse",
         [&](const QString& b) { ASSERT_TRUE(sparse(b + "/Contents/Resources/padding.bin", qint64(1) << 30)); },
         "size differs from the signed manifest: Contents/Resources/padding.bin"},
        {"a listed file missing", [](const QString& b) { QFile::remove(b + "/Contents/Resources/padding.bin"); },
         "files missing from the bundle"},
        {"a fifo", [](const QString& b) { ::mkfifo(QFile::encodeName(b + "/Contents/fifo").constData(), 0644); },
         "special file in bundle: Contents/fifo"},
        {"a link", [](const QString& b) { QFile::link("/etc/passwd", b + "/Contents/Resources/passwd"); },
         "link in bundle: Contents/Resources/passwd"},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        const QString changed = copy.path() + "/Vantle.app";
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", staged, changed}), 0);
        c.change(changed);
        // The step "copied" comes once the copy is complete, so a flag that stays false shows the
        // refusal came before that point.
        bool copied = false;
        EXPECT_EQ(
            BundleSwap::install(changed, target, {::getuid()},
                                [&](BundleSwap::Step step) { copied = copied || step == BundleSwap::Step::copied; }),
            c.failure)
            << c.what;
        EXPECT_FALSE(copied) << c.what;
        EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target))) << c.what;
        EXPECT_EQ(test::runBundle(target), "v1.5.8") << c.what;
    }
}

// pkexec stands in: the helper runs with PKEXEC_UID set (to the owner of the
// staged tree, as the namespace shows it), in a mount namespace of its own
// whose /opt is an empty tmpfs, so a helper that did take the test's key
// could only ever write there.
TEST_F(BundleSwapTest, UnderPkexecTheHelperTakesNoKeyOrStopFromTheEnvironment) {
    // This tries the same namespaces on a command that does nothing, since some systems do not let
    // ordinary users create them. The test is then skipped and does not fail.
    if (QProcess::execute("/usr/bin/unshare", {"-Urm", "/bin/true"}) != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // If the helper obeyed this variable, it would be killed by a signal at that step. The normal
    // exit expected below shows that it did not.
    environment.insert("VANTLE_UPDATE_HELPER_STOP_AT", QString::number(int(BundleSwap::Step::copying)));
    helper.setProcessEnvironment(environment);
    // The word "sh" after the script becomes $0, and what follows is "$@", the helper and its
    // arguments. The && keeps the helper from running if the mount fails, and exec makes the exit
    // status the helper's own.
    helper.start("/usr/bin/unshare",
                 {"-Urm", "/bin/sh", "-c", "mount -t tmpfs vantle-opt /opt && PKEXEC_UID=0 exec \"$@\"", "sh",
                  test::updateHelperPath(), staged, "/opt/Vantle.app"});
    ASSERT_TRUE(helper.waitForFinished(30'000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << "the stop was not taken";
    EXPECT_EQ(helper.exitCode(), 1);
    const QString error = QString::fromUtf8(helper.readAllStandardError());
    // Which text appears depends on the build: without a pinned key there is nothing to check
    // against, and with one the signature by the test's key does not match it. Either way the
    // test's key was not accepted.
    EXPECT_TRUE(error.contains("this build has no update signing key") ||
                error.contains("signature does not match the pinned key"))
        << error.toStdString();
}

// Read at every start from the user's folders: a FIFO there parked the start
// in open() and left the program deaf to SIGTERM.
TEST(UpdateResult, AFifoInItsPlaceIsNotWaitedOnAndGoes) {
    const QString path = UpdateInstaller::updateResultPath();
    QFile::remove(path);  // another test's install may have left its result there
    ASSERT_TRUE(test::makeFifo(path));
    EXPECT_TRUE(test::finishesWithoutWaitingOn(path, [] { UpdateInstaller::checkPreviousUpdateResult(); }));
    // Left in place, the FIFO would be met again at each start.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(UpdateResult, SplitsAtTheFirstBar) {
    // Only the first bar separates, so "fail|a|b" keeps "a|b" as its message. Text without a bar
    // is all status and gets a stock message, and text that is blank after trimming is no result
    // at all.
    const struct {
        const char* text;
        std::optional<QString> status;
        QString message;
    } cases[] = {
        {"ok|\n", QString("ok"), ""},
        {"fail|a|b", QString("fail"), "a|b"},
        {"fail|", QString("fail"), ""},
        {"garbage", QString("garbage"), "The update helper did not finish successfully."},
        {" \n", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto result = UpdateInstaller::parseResult(c.text);
        EXPECT_EQ(result ? std::optional<QString>(result->status) : std::nullopt, c.status) << c.text;
        if (result) {
            EXPECT_EQ(result->message, c.message) << c.text;
        }
    }
    // The message is cut to 300 characters, 299 of the text and the ellipsis, so a huge result
    // file cannot fill the alert.
    EXPECT_EQ(UpdateInstaller::parseResult("fail|" + QString(10'000, 'F'))->message, QString(299, 'F') + "\u2026");
}

}  // namespace
}  // namespace vantle
