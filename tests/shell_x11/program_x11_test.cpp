// The real program, started and quit on the X server of with-test-services,
// its launch and quit order read back from its diagnostics log.
#include "platform/process_runner.h"

#include "support/event_loop.h"
#include "support/x11_screen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace vantle::test {
namespace {

class ProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        // A home of its own, with logging switched on, so the log tells the order.
        const QString config = home.path() + "/config/Vantle";
        QDir().mkpath(config);
        QFile defaults(config + "/defaults.json");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"kelvas.dev.verboseLogging": true})");
        defaults.close();
        QDir().mkpath(home.path() + "/runtime");
        QFile::setPermissions(home.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_STATE_HOME", home.path() + "/state");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
        environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        environment.insert("QT_QPA_PLATFORM", "xcb");
    }

    void start(QProcess& program) {
        program.setProcessEnvironment(environment);
        program.setProgram(VANTLE_BINARY);
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    QString log() const {
        QFile file(home.path() + "/state/Vantle/kelvas.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Visible windows with this exact title (the status strip is one of them).
    static int windowsNamed(const QString& name) {
        const auto found =
            platform::ProcessRunner::run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"});
        return static_cast<int>(found.standardOutput.trimmed().split('\n').size()) *
               (found.standardOutput.trimmed().isEmpty() ? 0 : 1);
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
};

TEST_F(ProgramOnX11, StartsShowsItsItemOpensOnASecondLaunchAndQuitsInOrder) {
    QProcess program;
    start(program);
    ASSERT_TRUE(spinUntil([&] { return log().contains("[lifecycle] launch v1.5.8 channel=experimental logging=true"); },
                          20000))
        << qPrintable(log());
    spinFor(1500);  // the monitors start 0.6 s after launch; the item shows their text
    saveScreenshot("program_started.png");

    const int shownAtStart = windowsNamed("Vantle");
    EXPECT_GE(shownAtStart, 1) << "the status strip";

    // A second launch leaves at once and the running program opens its main window.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(spinUntil([&] { return windowsNamed("Vantle") == shownAtStart + 1; }, 10000));
    spinFor(500);
    saveScreenshot("program_main_window.png");

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString written = log();
    const qsizetype launch = written.indexOf("launch v1.5.8");
    const qsizetype quit = written.indexOf("[lifecycle] quit v1.5.8");
    EXPECT_GE(launch, 0);
    EXPECT_GT(quit, launch) << qPrintable(written);
}

}  // namespace
}  // namespace vantle::test
