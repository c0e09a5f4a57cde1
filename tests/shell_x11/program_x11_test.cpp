// The real program, started and quit on the X server of with-test-services,
// its launch and quit order read back from its diagnostics log.
#include "platform/process_runner.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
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

// No tray and no StatusNotifier watcher here: the item is the strip at the top right.
std::optional<QRect> waitForStrip(qint64 pid) {
    std::optional<QRect> strip;
    spinUntil([&] {
        for (const QRect& frame : windowsOf(pid)) {
            if (frame.height() < 60) strip = frame;
        }
        return strip.has_value();
    }, 20000);
    return strip;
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
    const std::optional<QRect> strip = waitForStrip(pid);
    ASSERT_TRUE(strip) << "no status strip";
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

// With a CPU limit of 0 % the advisor always has a warning: the Advisor tab
// of the live panel and of the main window shows it, and the sidebar its dot.
TEST_F(ProgramOnX11, TheAdvisorTabAnswersWithLiveReadingsInThePanelAndTheWindow) {
    const QByteArray thresholds = R"({"cpuWarning":0,"criticalTempBannersEnabled":false})";
    sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.advisor.thresholds": {"$data": ")" +
                          thresholds.toBase64() + R"("}})");
    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    const std::optional<QRect> strip = waitForStrip(pid);
    ASSERT_TRUE(strip) << "no status strip";
    spinFor(1500);

    ASSERT_TRUE(clickAt(strip->center(), 1));
    std::optional<QRect> panel;
    ASSERT_TRUE(spinUntil([&] { return (panel = windowOfSize(pid, {360, 580})).has_value(); }, 10000)) << "no panel";
    spinFor(1000);
    // The composer's row, near the bottom of the tab: empty on Monitor's rows, a field on the Advisor tab.
    const QRect composer(panel->left() + 70, panel->bottom() - 70, 200, 30);
    const QImage monitor = grabScreen();
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 20, panel->top() + 60), 1));  // the second tab: Advisor
    ASSERT_TRUE(spinUntil([&] {
        const QImage now = grabScreen();
        return std::abs(meanLightness(now, composer) - meanLightness(monitor, composer)) > 0.01;
    })) << "the Advisor tab did not open";
    spinFor(1500);  // the greeting, then the first evaluation's warning
    EXPECT_FALSE(saveScreenshot("program_panel_advisor.png").isEmpty());
    // The warning, orange, in the transcript and as the sidebar's dot.
    const QImage advisor = grabScreen();
    const auto orangePixels = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = advisor.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90;
            }
        }
        return count;
    };
    EXPECT_GT(orangePixels(QRect(panel->left(), panel->top() + 40, 48, 40)), 4) << "the sidebar's dot";
    EXPECT_GT(orangePixels(QRect(panel->left() + 60, panel->top() + 40, 290, 400)), 40) << "the warning";

    // The panel's footer opens the main window, and there the Advisor tab as well.
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 100, panel->bottom() - 16), 1));
    std::optional<QRect> window;
    ASSERT_TRUE(spinUntil([&] { return (window = windowOfSize(pid, {520, 700})).has_value(); }, 10000))
        << "no main window";
    spinFor(1000);
    ASSERT_TRUE(clickAt(QPoint(window->left() + 70, window->top() + 60), 1));
    spinFor(1000);
    // A typed question gets the specification text of this machine.
    const QRect transcript(window->left() + 170, window->top() + 100, 340, 520);
    const QImage before = grabScreen();
    ASSERT_TRUE(clickAt(QPoint(window->left() + 300, window->bottom() - 30), 1));
    platform::ProcessRunner::run("/usr/bin/xdotool", {"type", "--delay", "20", "my specs"});
    platform::ProcessRunner::run("/usr/bin/xdotool", {"key", "Return"});
    EXPECT_TRUE(spinUntil([&] {
        return test::pixelsApartFrom(grabScreen(), transcript, Qt::white) >
               test::pixelsApartFrom(before, transcript, Qt::white) + 500;
    })) << "no answer";
    spinFor(500);
    EXPECT_FALSE(saveScreenshot("program_main_window_advisor.png").isEmpty());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

// The part of the screen a window covers, saved beside the test programs.
QImage saveWindowShot(const QRect& frame, const QString& name) {
    const QImage shot = grabScreen().copy(frame);
    EXPECT_TRUE(shot.save(artifactPath(name))) << qPrintable(name);
    return shot;
}

// Share of sampled pixels whose lightness differs clearly between two pictures.
double shareApart(const QImage& a, const QImage& b) {
    int apart = 0;
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 3) {
        for (int x = 0; x < std::min(a.width(), b.width()); x += 3) {
            apart += std::abs(a.pixelColor(x, y).lightnessF() - b.pixelColor(x, y).lightnessF()) > 0.1 ? 1 : 0;
            ++count;
        }
    }
    return count ? double(apart) / count : 0;
}

TEST_F(ProgramOnX11, TheModernStyleShowsInThePanelAndTheMainWindowLightAndDark) {
    struct Run {
        const char* style;
        const char* appearance;
    };
    const Run runs[] = {{"legacy", "light"}, {"modern", "light"}, {"modern", "dark"}};
    std::optional<QImage> legacyPanel;
    for (const Run& run : runs) {
        // The one-time legacy default has been applied: the stored style stays.
        sandbox.writeSettings(QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true,
            "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "%1", "kelvas.appearanceMode": "%2"})")
                                  .arg(run.style, run.appearance)
                                  .toUtf8());
        QProcess program;
        start(program);
        const qint64 pid = program.processId();
        ASSERT_GT(pid, 0);
        const std::optional<QRect> strip = waitForStrip(pid);
        ASSERT_TRUE(strip) << "no status strip";
        spinFor(1500);  // the monitors start 0.6 s after launch
        ASSERT_TRUE(clickAt(strip->center(), 1));
        std::optional<QRect> panel;
        ASSERT_TRUE(spinUntil([&] { return (panel = windowOfSize(pid, {360, 580})).has_value(); }, 10000));
        spinFor(2000);  // the page arrives, then the fast samples

        const QString suffix = QStringLiteral("%1-%2.png").arg(run.style, run.appearance);
        const QImage panelShot = saveWindowShot(*panel, "program-panel-" + suffix);
        if (QLatin1String(run.style) == "legacy") {
            legacyPanel = panelShot;
        } else if (QLatin1String(run.appearance) == "light") {
            // The same readings in another layout: much of the panel changed.
            ASSERT_TRUE(legacyPanel.has_value());
            EXPECT_GT(shareApart(*legacyPanel, panelShot), 0.05) << "the panel still shows the legacy style";
            // Live: the graphs and readings in view move on.
            EXPECT_TRUE(spinUntil([&] { return shareApart(panelShot, grabScreen().copy(*panel)) > 0.002; }, 10000))
                << "the sections in view do not follow the monitors";
        }
        if (QLatin1String(run.style) == "modern") {
            // The status menu's "Open Vantle": the main window on Monitor, in the same style.
            ASSERT_TRUE(clickAt(strip->center(), 3));
            spinFor(500);
            platform::ProcessRunner::run("/usr/bin/xdotool", {"key", "Down", "Down", "Return"});
            std::optional<QRect> window;
            ASSERT_TRUE(spinUntil([&] { return (window = windowOfSize(pid, {520, 700})).has_value(); }, 10000));
            spinFor(1500);
            saveWindowShot(*window, "program-main-window-" + suffix);
        }

        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

}  // namespace
}  // namespace vantle::test
