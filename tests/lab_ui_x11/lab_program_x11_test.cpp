// The real program on its Lab tab, in the popover and in the main window,
// light and dark, scrolled from top to bottom with the mouse wheel: every
// step is saved as a screenshot and shows cards on the appearance's
// backdrop.
#include "settings/app_appearance_mode.h"
#include "settings/theme_palette.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/view_test_support.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <tuple>

namespace vantle::test {
namespace {

struct Host {
    const char* name;
    const char* variable;  // what opens the program on the Lab tab
    QSize size;
};
const Host kPopover{"popover", "VANTLE_OPEN_PANEL", {360, 580}};
const Host kWindow{"window", "VANTLE_OPEN_TAB", {520, 700}};

// The share of pixels that differ: a scroll moves most of the page, a new
// reading only a few words.
double changedShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    int changed = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
        }
    }
    return changed / (a.width() * a.height() / 4.0);
}

// The scroll bar's handle, in the middle of the frame's right-hand column,
// stands on the end of its track: the page shows its end. The track ends
// where the page's backdrop does (the window's edge or the popover's footer).
bool labHandleAtTrackEnd(const QImage& shot, AppAppearanceMode appearance) {
    const QColor handle = ThemePalette::stroke(appearance);
    const QColor backdrop = ThemePalette::background(appearance);
    const int x = shot.width() - 4;
    int lowestHandle = -1;
    int y = 0;
    for (; y < shot.height(); ++y) {
        const QColor colour = shot.pixelColor(x, y);
        if (near(colour, handle, 3)) {
            lowestHandle = y;
        } else if (!near(colour, backdrop, 3)) {
            break;
        }
    }
    return lowestHandle >= 0 && lowestHandle == y - 1;
}

class LabProgramOnX11 : public ::testing::TestWithParam<std::tuple<Host, const char*>> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }
};

TEST_P(LabProgramOnX11, ScrollsTheWholeTabWithCardsOnEveryStep) {
    // Not a structured binding: clang cannot capture one in the lambdas below.
    const Host host = std::get<0>(GetParam());
    const QString mode = QString::fromLatin1(std::get<1>(GetParam()));
    const AppAppearanceMode appearance = mode == "dark" ? AppAppearanceMode::dark : AppAppearanceMode::light;
    ProgramSandbox sandbox;
    sandbox.writeSettings(
        QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.appearanceMode": "%1"})").arg(mode).toUtf8());
    sandbox.environment.insert(QString::fromLatin1(host.variable), QStringLiteral("Lab"));
    QProcess program;
    sandbox.start(program);
    ASSERT_TRUE(program.waitForStarted(5000));
    std::optional<QRect> frame;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QRect& window : windowsOf(program.processId())) {
                if (window.size() == host.size) frame = window;
            }
            return frame.has_value();
        },
        90000))
        << "no " << host.name;
    // The header's flask and badge at the top of the page, right of the
    // sidebar (whose Lab section is orange too), and the status strip.
    QImage shot;
    ASSERT_TRUE(spinUntil(
        [&] {
            shot = grabScreen().copy(*frame);
            const QRect header(shot.width() / 3, 0, shot.width() * 2 / 3, 100);
            return pixelsOf(shot, ThemePalette::orange(), 40, header) > 200;
        },
        60000))
        << "the Lab never showed";

    const QColor surface = ThemePalette::surface(appearance);
    // On the scroll bar, where nothing of a card is under the pointer.
    const QPoint wheelAt(frame->right() - 3, frame->center().y());
    const QString prefix = QStringLiteral("lab-%1-%2").arg(QString::fromLatin1(host.name), mode);
    int steps = 0;
    for (; steps < 60; ++steps) {
        shot.save(artifactPath(QStringLiteral("%1-%2.png").arg(prefix).arg(steps, 2, 10, QLatin1Char('0'))));
        const double lightness = backdropOf(shot, shot.rect()).lightnessF();
        if (appearance == AppAppearanceMode::dark) {
            EXPECT_LT(lightness, 0.2) << "step " << steps;
        } else {
            EXPECT_GT(lightness, 0.8) << "step " << steps;
        }
        // Cards: their plates cover a good part of the page, with text on them.
        const int plate = pixelsOf(shot, surface, 3);
        EXPECT_GT(plate, shot.width() * shot.height() / 10) << "no card plate at step " << steps;
        EXPECT_GT(pixelsApartFrom(shot, shot.rect(), surface), 2000) << "nothing drawn at step " << steps;

        if (labHandleAtTrackEnd(shot, appearance)) break;
        for (int notch = 0; notch < 4; ++notch) ASSERT_TRUE(clickAt(wheelAt, 5));
        const QImage before = shot;
        // A loaded machine may take its time over the wheel; the page moves or ends in the end.
        ASSERT_TRUE(spinUntil(
            [&] {
                shot = grabScreen().copy(*frame);
                return changedShare(before, shot) > 0.2 || labHandleAtTrackEnd(shot, appearance);
            },
            60000))
            << "the wheel moved nothing at step " << steps;
    }
    EXPECT_GE(steps, 2) << "the page never scrolled";
    EXPECT_LT(steps, 60) << "the page never ended";

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(15000));
}

INSTANTIATE_TEST_SUITE_P(HostsAndModes, LabProgramOnX11,
                         ::testing::Combine(::testing::Values(kPopover, kWindow), ::testing::Values("light", "dark")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace vantle::test
