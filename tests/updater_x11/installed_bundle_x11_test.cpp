// `cmake --install` into a temporary prefix lays out a bundle that starts on a
// real X server, and that bundle's launch check reports an update that did
// not complete.
#include "updater/bundle_signature.h"
#include "updater/info_plist.h"

#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/program_sandbox.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace vantle {
namespace {

// Each test runs a fresh install into its own temporary directory, then inspects the files on disk
// or runs the program from there. SetUp fills the bundle path that the helpers and both tests rely
// on. Settings and update state live in a separate sandbox, so they must be written before the
// program starts. A test that starts the program also stops it, before the sandbox and staging
// directory are destroyed.
class InstalledBundleOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the prefix when files are written, so /opt-test/Vantle.app
        // lands in the staging directory and the real /opt-test stays untouched.
        environment.insert("DESTDIR", staging.path());
        install.setProcessEnvironment(environment);
        install.start("cmake", {"--install", QFileInfo(test::programPath()).path(), "--prefix", "/opt-test"});
        ASSERT_TRUE(install.waitForFinished(120'000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        bundle = staging.path() + "/opt-test/Vantle.app";
    }

    // Starts the installed program in the sandbox; whether it wrote its launch line.
    bool start(test::ProgramSandbox& sandbox, QProcess& program) {
        sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true})");
        // The path after the script becomes $0, which spares it any shell quoting. exec replaces
        // the shell, so the program keeps the shell's process id and signals or window lookups by
        // that id reach it.
        return sandbox.startAndWaitForLaunch(program,
                                             {"/bin/sh", "-c", "exec \"$0\"", bundle + "/Contents/MacOS/Vantle"});
    }
    static void stop(QProcess& program) {
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(15'000);
    }

    QTemporaryDir staging;
    QString bundle;
};

TEST_F(InstalledBundleOnX11, TheInstalledBundleHasItsLayoutAndDesktopEntryAndStarts) {
    for (const char* part : {"/Contents/Info.plist", "/Contents/MacOS/Vantle", "/Contents/MacOS/vantle-update-helper",
                             "/Contents/Resources/vantle.png"})
        EXPECT_TRUE(QFileInfo(bundle + part).isFile()) << part;
    EXPECT_TRUE(QFileInfo(bundle + "/Contents/MacOS/Vantle").isExecutable());
    EXPECT_EQ(InfoPlist::bundleIdentifier(bundle + "/Contents/Info.plist"), QString("app.kelvas.Vantle"));

    QString entry;
    // Hidden makes the search enter dot directories too, so the test does not depend on where
    // under the staging root the entry is installed.
    QDirIterator it(staging.path(), {"vantle.desktop"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (it.hasNext()) entry = it.next();
    ASSERT_FALSE(entry.isEmpty()) << "a desktop entry";
    const QString text = QString::fromUtf8(test::readFile(entry));
    // The entry must name the final path without the staging prefix. The closing quote and newline
    // also rule out trailing arguments.
    EXPECT_TRUE(text.contains("Exec=\"/opt-test/Vantle.app/Contents/MacOS/Vantle\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Icon=/opt-test/Vantle.app/Contents/Resources/vantle.png\n"));

    test::ProgramSandbox sandbox;
    QProcess program;
    EXPECT_TRUE(start(sandbox, program)) << "the installed program starts";
    stop(program);
}

TEST_F(InstalledBundleOnX11, ItsLaunchCheckReportsAnUpdateThatDidNotComplete) {
    test::ProgramSandbox sandbox;
    const QString result = sandbox.home() + "/state/kElvas/update-result.txt";
    QDir().mkpath(QFileInfo(result).path());
    test::writeFile(result, "pending|Update in progress…\n");

    QProcess program;
    ASSERT_TRUE(start(sandbox, program));
    // This baseline must be taken before the delayed check runs: with one window now, only a
    // second one counts as the alert.
    const int windowsBefore = int(test::windowsOf(program.processId()).size());
    // 20 s after launch the check reads and removes the file, then shows the alert.
    EXPECT_TRUE(test::spinUntil([&] { return !QFileInfo::exists(result); }, 45'000));
    EXPECT_TRUE(
        test::spinUntil([&] { return int(test::windowsOf(program.processId()).size()) > windowsBefore; }, 10'000))
        << "the alert \"Previous Update Did Not Complete\"";
    stop(program);
}

}  // namespace
}  // namespace vantle
