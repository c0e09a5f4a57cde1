// The real program, started and quit on the X server of with-test-services,
// its launch and quit order read back from its diagnostics log.
#include "platform/process_runner.h"

#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <optional>

namespace vantle::test {
namespace {

class ProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    void start(QProcess& program) {
        sandbox.start(program);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    QString log() const { return sandbox.log(); }

    // Visible windows with this exact title (the status strip is one of them).
    static int windowsNamed(const QString& name) {
        const auto found =
            platform::ProcessRunner::run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"});
        return static_cast<int>(found.standardOutput.trimmed().split('\n').size()) *
               (found.standardOutput.trimmed().isEmpty() ? 0 : 1);
    }

    // A home of its own, with logging switched on, so the log tells the order.
    ProgramSandbox sandbox;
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

std::optional<QRect> windowOfSize(qint64 pid, QSize size) {
    for (const QRect& frame : windowsOf(pid)) {
        if (frame.size() == size) return frame;
    }
    return std::nullopt;
}

double meanLightness(const QImage& image, const QRect& area) {
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

TEST_F(ProgramOnX11, TheStripOpensTheLivePanelADetailAndFromItsMenuTheMainWindow) {
    // The first-launch tips were seen: the panel opens straight on the Monitor tab.
    sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true})");
    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    // No tray and no StatusNotifier watcher here: the item is the strip at the top right.
    std::optional<QRect> strip;
    ASSERT_TRUE(spinUntil([&] {
        for (const QRect& frame : windowsOf(pid)) {
            if (frame.height() < 60) strip = frame;
        }
        return strip.has_value();
    }, 20000)) << "no status strip";
    spinFor(1500);  // the monitors start 0.6 s after launch

    ASSERT_TRUE(clickAt(strip->center(), 1));
    std::optional<QRect> panel;
    ASSERT_TRUE(spinUntil([&] { return (panel = windowOfSize(pid, {360, 580})).has_value(); }, 10000)) << "no panel";
    spinFor(1500);  // the page arrives, then the fast samples
    const QImage open = grabScreen();
    EXPECT_FALSE(saveScreenshot("program_panel.png").isEmpty());

    // The stat cells sit in one row under the header: a tap on one opens its
    // popup over the panel, dimming the rows below it; a tap beside it closes it.
    const QRect below(panel->left() + 60, panel->bottom() - 70, panel->width() - 70, 20);
    const double lightness = meanLightness(open, below);
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 230, panel->top() + 100), 1));
    ASSERT_TRUE(spinUntil([&] { return meanLightness(grabScreen(), below) < lightness - 0.15; })) << "no popup";
    EXPECT_FALSE(saveScreenshot("program_panel_detail.png").isEmpty());
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 53, panel->bottom() - 44), 1));
    EXPECT_TRUE(spinUntil([&] { return std::abs(meanLightness(grabScreen(), below) - lightness) < 0.05; }))
        << "the popup stayed";

    // The status menu's second entry, "Open Vantle": the main window on Monitor.
    ASSERT_TRUE(clickAt(strip->center(), 3));
    spinFor(500);
    platform::ProcessRunner::run("/usr/bin/xdotool", {"key", "Down", "Down", "Return"});
    EXPECT_TRUE(spinUntil([&] { return windowOfSize(pid, {520, 700}).has_value(); }, 10000)) << "no main window";
    spinFor(1000);
    EXPECT_FALSE(saveScreenshot("program_main_window_from_menu.png").isEmpty());
}

}  // namespace
}  // namespace vantle::test
