// The real program on screens unlike the one of with-test-services: small,
// scaled, and with a large desktop font. Each case has an X server of its own.
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/image_checks.h"
#include "support/own_x_server.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace vantle::test {
namespace {

// The program on its own X server, started with the first-launch tips seen.
class ProgramOnItsOwnScreen {
public:
    ProgramOnItsOwnScreen(QSize screenSize, const QString& scaleFactor) : m_server(screenSize) {
        sandbox.environment.insert("DISPLAY", m_server.display());
        if (!scaleFactor.isEmpty()) sandbox.environment.insert("QT_SCALE_FACTOR", scaleFactor);
        sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true})");
    }
    ~ProgramOnItsOwnScreen() {
        m_program.terminate();
        if (!m_program.waitForFinished(15000)) m_program.kill();
        m_program.waitForFinished(5000);
    }

    const OwnXServer& server() const { return m_server; }
    QRect screen() const { return m_server.grab().rect(); }
    bool start() {
        if (m_server.display().isEmpty()) return false;
        sandbox.start(m_program);
        return m_program.waitForStarted(5000);
    }
    QList<QRect> windows() const { return windowsOf(m_program.processId(), m_server.display()); }
    // What the program said, for a failure's message.
    QByteArray said() { return m_program.readAllStandardError().right(2000); }

    // A window that was not among `before`, once it is drawn.
    std::optional<QRect> waitForNewWindow(const QList<QRect>& before) const {
        std::optional<QRect> found;
        const auto shown = [&] {
            found.reset();
            for (const QRect& frame : windows()) {
                if (!before.contains(frame)) found = frame;
            }
            return found && isDrawn(m_server.grab().copy(*found));
        };
        return spinUntil(shown, 30000) ? found : std::nullopt;
    }

    // No tray here: the item is the status strip, the program's first window,
    // once it holds still with its text drawn (a little of it: a short text).
    std::optional<QRect> waitForStrip() const {
        std::optional<QRect> strip;
        const auto shown = [&] {
            const QList<QRect> now = windows();
            const bool settled = now.size() == 1 && strip == now.first();
            strip = now.value(0);
            return settled && pixelsUnlikeBackdrop(m_server.grab().copy(*strip)) > 50;
        };
        return spinUntil(shown, 30000) ? strip : std::nullopt;
    }

    ProgramSandbox sandbox;

private:
    OwnXServer m_server;
    QProcess m_program;
};

class ProgramOnSmallScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X tools of with-test-services";
    }
};

// Before: on 800 × 600 the panel opened at y = −588 and the main window's top
// at −50; at scale 2 on 1600 × 1000 at −1176 and −100: nothing, or no title.
TEST_F(ProgramOnSmallScreens, ThePanelAndTheMainWindowOpenWhollyOnTheScreen) {
    const struct {
        const char* what;
        QSize screen;
        QString scaleFactor;
    } cases[] = {
        {"800x600", {800, 600}, {}},
        {"1600x1000-scale2", {1600, 1000}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOnItsOwnScreen program(c.screen, c.scaleFactor);
        ASSERT_TRUE(program.start()) << "no X server or no program";
        const std::optional<QRect> strip = program.waitForStrip();
        ASSERT_TRUE(strip) << "no status strip";
        const QRect screen = program.screen();
        EXPECT_EQ(screen.size(), c.screen);

        ASSERT_TRUE(clickAt(strip->center(), 1, program.server().display()));
        const std::optional<QRect> panel = program.waitForNewWindow({*strip});
        ASSERT_TRUE(panel) << "no panel";
        EXPECT_TRUE(screen.contains(*panel))
            << "panel at " << panel->x() << "," << panel->y() << " " << panel->width() << "x" << panel->height();
        // Shrunk to the room under the item, never below the shortest panel.
        EXPECT_GE(panel->height(), (c.scaleFactor.isEmpty() ? 1 : 2) * 320);
        program.server().saveScreenshot(QString("screens-panel-%1.png").arg(c.what));

        const QList<QRect> before = program.windows();
        ASSERT_EQ(program.sandbox.launchAgain(), 0);  // a second launch opens the main window
        const std::optional<QRect> window = program.waitForNewWindow(before);
        ASSERT_TRUE(window) << "no main window";
        EXPECT_TRUE(screen.contains(*window))
            << "window at " << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
        program.server().saveScreenshot(QString("screens-window-%1.png").arg(c.what));
    }
}

// A desktop font of 20 points, as KDE's settings give it (Qt reads them on
// any desktop that says it is KDE).
void useDesktopFont(ProgramSandbox& sandbox, const QString& font) {
    QFile settings(sandbox.home() + "/config/kdeglobals");
    ASSERT_TRUE(QDir().mkpath(sandbox.home() + "/config"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nfont=" + font.toUtf8() + "\n");
    sandbox.environment.insert("XDG_CURRENT_DESKTOP", "KDE");
    sandbox.environment.insert("KDE_SESSION_VERSION", "5");
}

// Before, "BATTE…", "100% lo…" and "EXPERIM/ENTAL/FEATURE/S" on four lines:
// the panel and the window kept their sizes whatever the text's size.
TEST_F(ProgramOnSmallScreens, ALargeDesktopFontGrowsThePanelAndTheWindowWithinTheScreen) {
    const struct {
        const char* what;
        const char* variable;  // what the program opens at its start
        const char* value;
        const char* style;
    } cases[] = {
        {"panel-Monitor", "VANTLE_OPEN_PANEL", "Monitor", "legacy"},
        {"panel-Monitor-modern", "VANTLE_OPEN_PANEL", "Monitor", "modern"},
        {"panel-Advisor", "VANTLE_OPEN_PANEL", "Advisor", "legacy"},
        {"window-Monitor-modern", "VANTLE_OPEN_TAB", "Monitor", "modern"},
        {"window-Advisor", "VANTLE_OPEN_TAB", "Advisor", "legacy"},
        {"settings-appearance", "VANTLE_OPEN_SETTINGS", "appearance", "legacy"},
        {"settings-general", "VANTLE_OPEN_SETTINGS", "general", "legacy"},
    };
    for (const QString appearance : {"light", "dark"}) {
        for (const auto& c : cases) {
            const QString name = QString("screens-font20-%1-%2.png").arg(c.what, appearance);
            SCOPED_TRACE(name.toStdString());
            ProgramOnItsOwnScreen program({1280, 800}, {});
            useDesktopFont(program.sandbox, "Sans Serif,20,-1,5,50,0,0,0,0,0");
            program.sandbox.writeSettings(QString(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.appearanceMode": "%1",
                "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "%2"})")
                                              .arg(appearance, c.style)
                                              .toUtf8());
            program.sandbox.environment.insert(c.variable, c.value);
            ASSERT_TRUE(program.start()) << "no X server or no program";
            std::optional<QRect> shown;
            ASSERT_TRUE(spinUntil(
                [&] {
                    for (const QRect& frame : program.windows()) {
                        if (frame.height() > 300) shown = frame;
                    }
                    // Drawn: an empty dark Advisor differs from its backdrop in little of it.
                    return shown && pixelsUnlikeBackdrop(program.server().grab().copy(*shown)) >
                                        shown->width() * shown->height() / 100;
                },
                30000))
                << "nothing opened: " << program.said().constData();
            const std::optional<QImage> still = stillPicture([&] { return program.server().grab().copy(*shown); }, {},
                                                             {}, 20000);
            ASSERT_TRUE(still) << "never held still";
            still->save(artifactPath(name));
            EXPECT_TRUE(program.screen().contains(*shown));
            // Grown with the text (2.2 times the 12 pixels the layouts were drawn for), up to the screen.
            EXPECT_GT(shown->width(), 700);
            EXPECT_EQ(shown->height(), QString(c.variable) == "VANTLE_OPEN_PANEL" ? 800 - 16 : 800);
        }
    }
}

}  // namespace
}  // namespace vantle::test
