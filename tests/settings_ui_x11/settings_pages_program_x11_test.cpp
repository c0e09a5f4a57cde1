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

constexpr QSize kMainWindowSize{520, 700};
const QStringList kPages{"appearance", "menubar", "monitor", "alerts", "general", "developer"};

// The page's title and subtitle, right of the sidebar.
QRect headerArea(const QImage& shot) { return QRect(shot.width() * 2 / 5, 0, shot.width() * 3 / 5, 50); }

// The window's picture once it has drawn its page, header included, and holds
// still; none when it never does. An eightieth of it drawn: a thin font (Noto
// Sans) draws a page in under a fiftieth, and a window whose sidebar alone is
// drawn reaches that too.
std::optional<QImage> settledShot(const QRect& frame) {
    return stillPicture([&] { return grabScreen().copy(frame); }, {},
                        [](const QImage& shot) {
                            return pixelsDrawnOn(shot, shot.rect()) > shot.width() * shot.height() / 80 &&
                                   pixelsDrawnOn(shot, headerArea(shot)) > 100;
                        });
}

class SettingsPagesOnX11 : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    struct Shots {
        QImage top;
        std::optional<QImage> lower;  // scrolled down, when asked for
    };

    // The page's window; none when the window never came.
    std::optional<Shots> shootPage(const QString& page, const QString& mode, const QString& language = "en",
                                   bool scrollDown = false) {
        ProgramSandbox sandbox;
        sandbox.writeSettings(
            QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.developerModeEnabled": true,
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
        const bool shown = spinUntil(
            [&] {
                window = windowOfSize(program.processId(), kMainWindowSize);
                return window.has_value();
            },
            20000);
        std::optional<Shots> shots;
        if (const std::optional<QImage> top = shown ? settledShot(*window) : std::nullopt) {
            shots = Shots{*top, std::nullopt};
            top->save(artifactPath(name + ".png"));
            if (scrollDown) {
                // Further down the page: the wheel over its left margin, beside every list in it.
                const QPoint over(window->left() + 165, window->bottom() - 120);
                for (int step = 0; step < 10; ++step) clickAt(over, 5);
                shots->lower = settledShot(*window);
                if (shots->lower) shots->lower->save(artifactPath(name + "-lower.png"));
            }
        }
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(15000);
        return shots;
    }

    static void expectAppearance(const QImage& shot, const QString& mode, const QString& what) {
        const double lightness = meanLightness(shot);
        if (mode == "dark") {
            EXPECT_LT(lightness, 0.35) << qPrintable(what);
        } else {
            EXPECT_GT(lightness, 0.65) << qPrintable(what);
        }
    }

    static QImage headerOf(const QImage& shot) { return shot.copy(headerArea(shot)); }
};

TEST_P(SettingsPagesOnX11, EveryPageOpensOnRequestAndTakesTheAppearance) {
    const QString mode = GetParam();
    std::optional<QImage> previous;
    for (const QString& page : kPages) {
        // The Appearance page, the tallest, is also looked at further down.
        const bool scrollDown = page == "appearance";
        const std::optional<Shots> shots = shootPage(page, mode, "en", scrollDown);
        ASSERT_TRUE(shots.has_value()) << "no main window for " << qPrintable(page);
        expectAppearance(shots->top, mode, page);
        if (previous) {
            EXPECT_NE(shots->top, *previous) << qPrintable(page) << " looks like the page before it";
        }
        previous = shots->top;
        if (scrollDown) {
            ASSERT_TRUE(shots->lower.has_value()) << "the scrolled page never held still";
            EXPECT_NE(*shots->lower, shots->top) << "the page did not scroll";
            expectAppearance(*shots->lower, mode, page + " scrolled");
        }
    }
}

// The other languages' texts, Chinese with the fonts the install script
// brings: the header reads otherwise than in English.
TEST_P(SettingsPagesOnX11, PagesInTheOtherLanguages) {
    const QString mode = GetParam();
    for (const auto& [page, language] :
         {std::pair{"general", "zh"}, std::pair{"appearance", "de"}, std::pair{"alerts", "es"}}) {
        SCOPED_TRACE(std::string(page) + " " + language);
        const std::optional<Shots> english = shootPage(page, mode);
        const std::optional<Shots> translated = shootPage(page, mode, language);
        ASSERT_TRUE(english.has_value() && translated.has_value());
        expectAppearance(translated->top, mode, page);
        EXPECT_NE(headerOf(translated->top), headerOf(english->top)) << "the title is not translated";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsPagesOnX11, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace vantle::test
