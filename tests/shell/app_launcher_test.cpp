/*
 * Hands small desktop entries to AppLauncher::launch and reads back what the started program saw.
 * That program is a shell script in a temporary folder, which finds the path of its report in an
 * environment variable it inherits from the test. A test writes an entry, launches it and waits
 * for the report, or lets time pass to see that none comes.
 */
#include "shell/app_launcher.h"

#include "support/event_loop.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// An application that writes what it was started with: the HUD variable, its
// folder and each argument on a line of its own.
class AppLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The space in the name makes the Exec lines below depend on quoting.
        QFile script(dir.filePath("probe app"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The report is written under another name and then renamed, so a reader that sees out.txt
        // sees all of it. The brackets show where an argument begins and ends.
        script.write(
            "#!/bin/sh\n"
            "{ printf '%s\\n' \"$MTL_HUD_ENABLED\" \"$PWD\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
            " > \"$VANTLE_PROBE_OUT.part\" && mv \"$VANTLE_PROBE_OUT.part\" \"$VANTLE_PROBE_OUT\"\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before it is launched.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("VANTLE_PROBE_OUT", output().toUtf8());
        // The HUD is on for the application whatever our own environment says.
        qputenv("MTL_HUD_ENABLED", "0");
    }
    void TearDown() override {
        qunsetenv("VANTLE_PROBE_OUT");
        qunsetenv("MTL_HUD_ENABLED");
    }

    QString output() const { return dir.filePath("out.txt"); }
    // Each call overwrites the same probe.desktop, so an entry holds only until the next call. The
    // file is flushed and closed as the function returns.
    QString entry(const QByteArray& text) const {
        const QString path = dir.filePath("probe.desktop");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("[Desktop Entry]\n" + text);
        return path;
    }
    // Gives an empty list when no report comes in time, which then fails the caller's comparison.
    QStringList launchedWith() const {
        if (!test::spinUntil([&] { return QFile::exists(output()); }, 5000)) return {};
        return QString::fromUtf8(test::readFile(output())).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(AppLauncherTest, StartsTheExecLineWithTheHUDOnAndNoShellBetween) {
    const QString folder = dir.filePath("work");
    QDir().mkpath(folder);
    // Expected from this line: --fps, then "two words" as one argument, then $HOME;touch
    // unexpanded and unsplit, and nothing for %U, as there are no files to open.
    const QByteArray exec = "\"" + dir.filePath("probe app").toUtf8() + "\" --fps \"two words\" $HOME;touch %U";
    AppLauncher::launch(entry("Type=Application\nName=Probe\nExec=" + exec + "\nPath=" + folder.toUtf8() + "\n"));
    EXPECT_EQ(launchedWith(), (QStringList{"1", folder, "[--fps]", "[two words]", "[$HOME;touch]"}));
}

TEST_F(AppLauncherTest, FindsAProgramWithoutAFolderOnThePath) {
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ":" + savedPath);
    AppLauncher::launch(entry("Type=Application\nName=Probe\nExec=\"probe app\" %f\n"));
    // PATH is put back before the report is awaited, so the program has to be looked up during the
    // launch call.
    qputenv("PATH", savedPath);
    const QStringList lines = launchedWith();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), "1");
}

TEST_F(AppLauncherTest, StartsNothingForWhatIsNoApplication) {
    const QByteArray exec = "Exec=\"" + dir.filePath("probe app").toUtf8() + "\"\n";
    // The last entry has a good Exec line after the broken one, and it must not be used instead.
    for (const QByteArray& text : {"Type=Link\n" + exec, QByteArray("Type=Application\nExec=no-such-program-here\n"),
                                   "Type=Application\nExec=\"unterminated\n" + exec}) {
        AppLauncher::launch(entry(text));
    }
    AppLauncher::launch(dir.filePath("missing.desktop"));
    // Absence cannot be waited for, so a program started by mistake gets time to write its report
    // first.
    test::spinFor(300);
    EXPECT_FALSE(QFile::exists(output()));
}

}  // namespace
}  // namespace vantle
