// Every settings page of the real program, light and dark, on the X server of
// with-test-services: each launch opens the main window on one page.
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace vantle::test {
namespace {

constexpr QSize kMainWindow{520, 700};
const QStringList kPages{"appearance", "menubar", "monitor", "alerts", "general", "developer"};

double meanLightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// The window's picture once it has drawn its page and holds still (two looks
// alike); none when it never does.
std::optional<QImage> settledShot(const QRect& frame) {
    std::optional<QImage> last;
    const bool settled = spinUntil([&] {
        const QImage now = grabScreen().copy(frame);
        const bool still = last == now && pixelsDrawnOn(now, now.rect()) > now.width() * now.height() / 50;
        last = now;
        return still;
    }, 20000);
    return settled ? last : std::nullopt;
}

class SettingsPagesOnX11 : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    // The page's window, top and scrolled down; none when the window never came.
    std::optional<QImage> shootPage(const QString& page, const QString& mode, const QString& language = "en") {
        ProgramSandbox sandbox;
        sandbox.writeSettings(QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.developerModeEnabled": true,
                                                "kelvas.appearanceMode": "%1", "kelvas.language": "%2"})")
                                  .arg(mode, language)
                                  .toUtf8());
        const QString name = language == "en" ? QStringLiteral("settings-%1-%2").arg(page, mode)
                                              : QStringLiteral("settings-%1-%2-%3").arg(page, mode, language);
        sandbox.environment.insert("VANTLE_OPEN_SETTINGS", page);
        QProcess program;
        sandbox.start(program);
        if (!program.waitForStarted(5000)) return std::nullopt;
        std::optional<QRect> window;
        const bool shown = spinUntil([&] {
            for (const QRect& frame : windowsOf(program.processId())) {
                if (frame.size() == kMainWindow) window = frame;
            }
            return window.has_value();
        }, 20000);
        std::optional<QImage> top = shown ? settledShot(*window) : std::nullopt;
        if (top) {
            top->save(artifactPath(name + ".png"));
            // Further down the page: the wheel over its left margin, beside every list in it.
            const QPoint over(window->left() + 165, window->bottom() - 120);
            for (int step = 0; step < 10; ++step) clickAt(over, 5);
            if (const auto lower = settledShot(*window)) lower->save(artifactPath(name + "-lower.png"));
        }
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(15000);
        return top;
    }
};

TEST_P(SettingsPagesOnX11, EveryPageOpensOnRequestAndTakesTheAppearance) {
    const QString mode = GetParam();
    std::optional<QImage> previous;
    for (const QString& page : kPages) {
        const std::optional<QImage> shot = shootPage(page, mode);
        ASSERT_TRUE(shot.has_value()) << "no main window for " << qPrintable(page);
        const double lightness = meanLightness(*shot);
        if (mode == "dark") {
            EXPECT_LT(lightness, 0.35) << qPrintable(page);
        } else {
            EXPECT_GT(lightness, 0.65) << qPrintable(page);
        }
        if (previous) EXPECT_NE(*shot, *previous) << qPrintable(page) << " looks like the page before it";
        previous = shot;
    }
}

// The other languages' texts, Chinese with the fonts the install script brings.
TEST_P(SettingsPagesOnX11, PagesInTheOtherLanguages) {
    const QString mode = GetParam();
    for (const auto& [page, language] : {std::pair{"general", "zh"}, std::pair{"appearance", "de"},
                                         std::pair{"alerts", "es"}})
        EXPECT_TRUE(shootPage(page, mode, language).has_value()) << page << " " << language;
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsPagesOnX11, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace vantle::test
