// The real program with its desktop widget shown, light and dark, on the X
// server of with-test-services.
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace vantle::test {
namespace {

constexpr QSize kWidget{200, 88};

// Pixels of `image` inside `area` close to `colour` in every channel.
int pixelsLike(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 50 &&
                std::abs(c.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

class DesktopWidgetOnX11 : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }
};

TEST_P(DesktopWidgetOnX11, ShowsTheBrandWeatherAndReadingsOnADarkPlateWithoutTakingTheFocus) {
    const QString mode = GetParam();
    ProgramSandbox sandbox;
    sandbox.writeSettings(
        QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.appearanceMode": "%1"})").arg(mode).toUtf8());
    sandbox.environment.insert("VANTLE_SHOW_DESKTOP_WIDGET", "1");
    const std::optional<QRect> focusBefore = focusedWindow();
    QProcess program;
    sandbox.start(program);
    ASSERT_TRUE(program.waitForStarted(5000));
    std::optional<QRect> frame;
    QList<QRect> seen;
    // A sanitizer build on a loaded machine starts slowly: the bound is generous, an exit ends the wait.
    ASSERT_TRUE(spinUntil(
        [&] {
            seen = windowsOf(program.processId());
            for (const QRect& window : seen) {
                if (window.size() == kWidget) frame = window;
            }
            return frame.has_value() || program.state() == QProcess::NotRunning;
        },
        90000));
    ASSERT_TRUE(frame.has_value()) << "no widget window among " << seen.size() << " windows; the program "
                                   << (program.state() == QProcess::NotRunning ? "ended: " : "runs: ")
                                   << program.readAllStandardError().right(2000).toStdString();
    std::optional<QImage> shot;
    ASSERT_TRUE(spinUntil(
        [&] {
            const QImage now = grabScreen().copy(*frame);
            const bool drawn = pixelsLike(now, QRect(10, 10, 60, 26), QColor(255, 149, 0)) > 10;
            if (drawn) shot = now;
            return drawn;
        },
        60000))
        << "the brand never showed";
    // The first readings come a moment after the start: the face changes then.
    const QImage first = *shot;
    spinUntil(
        [&] {
            shot = grabScreen().copy(*frame);
            return *shot != first;
        },
        60000);
    shot->save(artifactPath(QStringLiteral("desktop-widget-%1.png").arg(mode)));

    // The plate is dark in both appearances; the brand orange at the top
    // left, the weather at the top right and the reading below it light.
    EXPECT_LT(backdropOf(*shot, shot->rect()).lightnessF(), 0.1);
    EXPECT_GT(pixelsLike(*shot, QRect(10, 10, 60, 26), QColor(255, 149, 0)), 15);
    EXPECT_GT(pixelsLike(*shot, QRect(100, 10, 90, 26), Qt::white), 10);
    EXPECT_GT(pixelsLike(*shot, QRect(10, 34, 180, 26), Qt::white), 40);
    EXPECT_GT(pixelsDrawnOn(*shot, QRect(10, 58, 180, 22)), 10) << "the processor's name";
    EXPECT_EQ(focusedWindow(), focusBefore) << "showing it took the focus";

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(15000));
}

INSTANTIATE_TEST_SUITE_P(Modes, DesktopWidgetOnX11, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace vantle::test
