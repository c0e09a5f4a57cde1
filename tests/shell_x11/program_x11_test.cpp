// The real program, started and quit on the X server of with-test-services,
// its launch and quit order read back from its diagnostics log.
#include "settings/accent_preset.h"
#include "settings/theme_palette.h"
#include "shell/popover_controller.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/program_sandbox.h"
#include "support/silent_bus.h"
#include "support/x11_screen.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>

namespace vantle::test {
namespace {

// As the program names itself in its log.
const QString kVersion = QStringLiteral("v" VANTLE_VERSION);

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
        const auto found = xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"});
        return static_cast<int>(found.standardOutput.trimmed().split('\n').size()) *
               (found.standardOutput.trimmed().isEmpty() ? 0 : 1);
    }

    // A home of its own, with logging switched on, so the log tells the order.
    ProgramSandbox sandbox;
};

struct OpenedPanel {
    qint64 pid;
    QRect strip;
    QRect panel;
};

// No tray and no StatusNotifier watcher here: the item is the strip at the top
// right, once it stays in one place and shows its text there.
std::optional<QRect> waitForStripShown(qint64 pid) {
    std::optional<QRect> strip;
    const auto shown = [&] {
        std::optional<QRect> now;
        for (const QRect& frame : windowsOf(pid)) {
            if (frame.height() < 60) now = frame;
        }
        const bool settled = now && now == strip;
        strip = now;
        return settled && pixelsDrawnOn(grabScreen(), *strip) > 50;
    };
    return spinUntil(shown, 20000) ? strip : std::nullopt;
}

// A window of this size once it is drawn.
std::optional<QRect> waitForWindowShown(qint64 pid, QSize size) {
    std::optional<QRect> window;
    const auto shown = [&] {
        window = windowOfSize(pid, size);
        return window && isDrawn(grabScreen().copy(*window));
    };
    return spinUntil(shown, 20000) ? window : std::nullopt;
}

std::optional<QRect> waitForPanelShown(qint64 pid) { return waitForWindowShown(pid, {360, 580}); }
std::optional<QRect> waitForMainWindowShown(qint64 pid) { return waitForWindowShown(pid, {520, 700}); }

// The panel, opened from the strip when it is not shown. An alert of the
// program takes the activation and so closes the panel; a click on the item
// just after that counts as the click that took it, so that time passes first.
std::optional<QRect> openPanel(qint64 pid, const QRect& strip) {
    if (const std::optional<QRect> open = windowOfSize(pid, {360, 580})) return open;
    spinFor(PopoverController::kClickAwayEchoMs + 100);
    if (!clickAt(strip.center(), 1)) return std::nullopt;
    return waitForPanelShown(pid);
}

// The program started on `settings`, its panel opened from the strip; none
// when either never shows.
std::optional<OpenedPanel> startWithPanelOpen(ProgramSandbox& sandbox, QProcess& program, const QString& settings) {
    sandbox.writeSettings(settings.toUtf8());
    sandbox.start(program);
    if (!program.waitForStarted(5000)) return std::nullopt;
    const qint64 pid = program.processId();
    const std::optional<QRect> strip = waitForStripShown(pid);
    if (!strip || !clickAt(strip->center(), 1)) return std::nullopt;
    const std::optional<QRect> panel = waitForPanelShown(pid);
    if (!panel) return std::nullopt;
    return OpenedPanel{pid, *strip, *panel};
}

// The first hairline across the column at or below `from`: a row of one
// colour, apart from the backdrop, one or two pixels high (the estimate
// banner is one colour too, but much higher).
std::optional<int> firstHairlineBelow(const QImage& panel, int from) {
    const QRect across(70, 0, panel.width() - 110, 1);
    const QRgb backdrop = backdropOf(panel, QRect(across.left(), from, across.width(), 40)).rgb();
    const auto isLine = [&](int y) {
        const QRgb first = panel.pixel(across.left(), y);
        if (first == backdrop) return false;
        for (int x = across.left(); x <= across.right(); ++x) {
            if (panel.pixel(x, y) != first) return false;
        }
        return true;
    };
    for (int y = from; y < panel.height() - 3; ++y) {
        if (!isLine(y) || isLine(y - 1)) continue;
        if (!isLine(y + 1) || !isLine(y + 2)) return y;
    }
    return std::nullopt;
}

// The middle of each band of rows with something drawn in it, top to bottom.
QList<int> drawnBands(const QImage& image) {
    const QColor backdrop = backdropOf(image, image.rect());
    QList<int> bands;
    int bandTop = -1;
    for (int y = 2; y < image.height() - 2; ++y) {
        const bool drawn = pixelsApartFrom(image, QRect(4, y, image.width() - 8, 1), backdrop) > 0;
        if (drawn && bandTop < 0) bandTop = y;
        if (!drawn && bandTop >= 0) {
            bands.append((bandTop + y - 1) / 2);
            bandTop = -1;
        }
    }
    return bands;
}

// The status menu's second entry, "Open Vantle", clicked once the menu shows
// its entries; a pointer click, since the menu takes the keyboard only later.
bool openVantleFromTheStatusMenu(qint64 pid, const QRect& strip) {
    const QList<QRect> before = windowsOf(pid);
    if (!clickAt(strip.center(), 3)) return false;
    std::optional<QRect> menu;
    QList<int> entries;
    const bool shown = spinUntil(
        [&] {
            for (const QRect& frame : windowsOf(pid)) {
                if (!before.contains(frame)) menu = frame;
            }
            if (menu) entries = drawnBands(grabScreen().copy(*menu));
            return entries.size() >= 2;
        },
        10000);
    return shown && clickAt(QPoint(menu->center().x(), menu->top() + entries.at(1)), 1);
}

TEST_F(ProgramOnX11, StartsShowsItsItemOpensOnASecondLaunchAndQuitsInOrder) {
    QProcess program;
    start(program);
    const QString launchLine = "[lifecycle] launch " + kVersion + " channel=experimental logging=true";
    ASSERT_TRUE(spinUntil([&] { return log().contains(launchLine); }, 20000)) << qPrintable(log());
    ASSERT_TRUE(waitForStripShown(program.processId())) << "no status strip";
    saveScreenshot("program_started.png");

    const int shownAtStart = windowsNamed("Vantle");
    EXPECT_GE(shownAtStart, 1) << "the status strip";

    // A second launch leaves at once and the running program opens its main window.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(spinUntil([&] { return windowsNamed("Vantle") == shownAtStart + 1; }, 10000));
    EXPECT_TRUE(waitForMainWindowShown(program.processId())) << "no main window";
    saveScreenshot("program_main_window.png");

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString written = log();
    const qsizetype launch = written.indexOf("launch " + kVersion);
    const qsizetype quit = written.indexOf("[lifecycle] quit " + kVersion);
    EXPECT_GE(launch, 0);
    EXPECT_GT(quit, launch) << qPrintable(written);
}

// A system bus that authenticates and never answers Hello held the main
// thread 25 s at start (one that never finished its handshake, for as long as
// it was watched); a portal toggling dark and light thousands of times a
// second re-themed every widget each time and held SIGTERM up to 24 s.
TEST_F(ProgramOnX11, ASilentSystemBusAndAFloodingPortalHoldNeitherTheStartNorTheQuit) {
    VANTLE_RUN_IN_OWN_PROCESS();
    SilentBus systemBus(SilentBus::Silence::afterAuthentication);
    ASSERT_FALSE(systemBus.address().isEmpty());
    PrivateBus sessionBus(PrivateBus::Kind::Session, PrivateBus::Activation::None);
    ASSERT_TRUE(sessionBus.isRunning());
    FakePortal portal(sessionBus.address(), uint(2));
    ASSERT_TRUE(portal.isRunning());
    sandbox.environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
    sandbox.environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus.address());
    sandbox.environment.insert("VANTLE_OPEN_PANEL", "Monitor");
    sandbox.writeSettings(R"({"kelvas.dev.verboseLogging": true, "kelvas.firstLaunchTipsSeen": true})");

    QProcess program;
    start(program);
    // Within the strip's failsafe, well before the silent bus's 25 s.
    ASSERT_TRUE(waitForStripShown(program.processId())) << "no status text";
    ASSERT_TRUE(waitForPanelShown(program.processId())) << "no panel";
    portal.flood(10000, 5000);
    ASSERT_TRUE(spinUntil([&] { return !portal.isFlooding(); }, 30000));
    // SIGTERM in the middle of the next flood.
    portal.flood(20000, 5000);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(log().contains("[lifecycle] quit " + kVersion));
}

TEST_F(ProgramOnX11, TheStripOpensTheLivePanelADetailAndFromItsMenuTheMainWindow) {
    // The first-launch tips were seen: the panel opens straight on the Monitor tab.
    sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true})");
    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    const std::optional<QRect> strip = waitForStripShown(pid);
    ASSERT_TRUE(strip) << "no status strip";

    ASSERT_TRUE(clickAt(strip->center(), 1));
    const std::optional<QRect> panel = waitForPanelShown(pid);
    ASSERT_TRUE(panel) << "no panel";
    EXPECT_FALSE(saveScreenshot("program_panel.png").isEmpty());

    // The stat cells sit in one row under the header's hairline (and the
    // estimate banner, on a machine without sensors): a tap on one opens its
    // popup over the panel, dimming the rows below it; a tap beside it closes
    // it. The rows' backdrop tells, whatever readings they show.
    const QRect below(panel->left() + 60, panel->bottom() - 70, panel->width() - 70, 20);
    const QImage panelShot = grabScreen().copy(*panel);
    const QColor backdrop = backdropOf(grabScreen(), below);
    const std::optional<int> hairline = firstHairlineBelow(panelShot, 40);
    ASSERT_TRUE(hairline) << "no hairline under the header";
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 230, panel->top() + *hairline + 35), 1));
    ASSERT_TRUE(spinUntil([&] { return backdropOf(grabScreen(), below).lightnessF() < backdrop.lightnessF() - 0.1; }))
        << "no popup";
    EXPECT_FALSE(saveScreenshot("program_panel_detail.png").isEmpty());
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 53, panel->bottom() - 44), 1));
    EXPECT_TRUE(spinUntil([&] { return backdropOf(grabScreen(), below) == backdrop; })) << "the popup stayed";

    // The status menu's "Open Vantle": the main window on Monitor.
    ASSERT_TRUE(openVantleFromTheStatusMenu(pid, *strip)) << "no status menu";
    EXPECT_TRUE(waitForMainWindowShown(pid)) << "no main window";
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
    const std::optional<QRect> strip = waitForStripShown(pid);
    ASSERT_TRUE(strip) << "no status strip";

    ASSERT_TRUE(clickAt(strip->center(), 1));
    const std::optional<QRect> panel = waitForPanelShown(pid);
    ASSERT_TRUE(panel) << "no panel";
    // The composer's row, near the bottom of the tab: Monitor's rows there, a field on the Advisor tab.
    const QRect composer(panel->left() + 70, panel->bottom() - 70, 200, 30);
    const QColor monitorBackdrop = backdropOf(grabScreen(), composer);
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 20, panel->top() + 60), 1));  // the second tab: Advisor
    ASSERT_TRUE(spinUntil([&] { return backdropOf(grabScreen(), composer) != monitorBackdrop; }))
        << "the Advisor tab did not open";

    // The warning, orange, in the transcript and as the sidebar's dot.
    const auto orangePixels = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90;
            }
        }
        return count;
    };
    const QRect dot(panel->left(), panel->top() + 40, 48, 40);
    const QRect panelTranscript(panel->left() + 60, panel->top() + 40, 290, 400);
    QImage advisor;
    spinUntil([&] {
        advisor = grabScreen();
        return orangePixels(advisor, panelTranscript) > 40 && orangePixels(advisor, dot) > 4;
    });
    EXPECT_GT(orangePixels(advisor, dot), 4) << "the sidebar's dot";
    EXPECT_GT(orangePixels(advisor, panelTranscript), 40) << "the warning";
    EXPECT_FALSE(saveScreenshot("program_panel_advisor.png").isEmpty());

    // The panel's footer opens the main window, and there the Advisor tab as well.
    ASSERT_TRUE(clickAt(QPoint(panel->left() + 100, panel->bottom() - 16), 1));
    const std::optional<QRect> window = waitForMainWindowShown(pid);
    ASSERT_TRUE(window) << "no main window";
    ASSERT_TRUE(clickAt(QPoint(window->left() + 70, window->top() + 60), 1));
    const QRect transcript(window->left() + 170, window->top() + 100, 340, 520);
    // The warning heads the transcript, under the tab's header.
    const QRect warnings(window->left() + 170, window->top() + 40, 340, 580);
    ASSERT_TRUE(spinUntil([&] { return orangePixels(grabScreen(), warnings) > 40; })) << "no Advisor tab";

    // A question typed into the focused window gets the specs text of this machine.
    ASSERT_TRUE(spinUntil([&] { return focusedWindow() == window; })) << "the main window has no focus";
    const QImage before = grabScreen();
    ASSERT_TRUE(clickAt(QPoint(window->left() + 300, window->bottom() - 30), 1));
    xdotool({"type", "--delay", "20", "my specs"});
    xdotool({"key", "Return"});
    QImage answered;
    EXPECT_TRUE(spinUntil([&] {
        answered = grabScreen();
        return pixelsApartFrom(answered, transcript, Qt::white) > pixelsApartFrom(before, transcript, Qt::white) + 500;
    })) << "no answer";
    EXPECT_TRUE(answered.save(artifactPath("program_main_window_advisor.png")));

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

// Share of sampled pixels that differ between two pictures. Any shade counts:
// the styles share their light backdrop, so a lightness rule saw mostly text
// and fell short when the readings were still zero.
double shareApart(const QImage& a, const QImage& b) {
    int apart = 0;
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 3) {
        for (int x = 0; x < std::min(a.width(), b.width()); x += 3) {
            apart += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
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
        const std::optional<QRect> strip = waitForStripShown(pid);
        ASSERT_TRUE(strip) << "no status strip";
        ASSERT_TRUE(clickAt(strip->center(), 1));
        const std::optional<QRect> panel = waitForPanelShown(pid);
        ASSERT_TRUE(panel) << "no panel";

        const QString suffix = QStringLiteral("%1-%2.png").arg(run.style, run.appearance);
        const QImage panelShot = saveWindowShot(*panel, "program-panel-" + suffix);
        const bool dark = QLatin1String(run.appearance) == "dark";
        const auto expectAppearance = [dark](const QImage& shot, const char* what) {
            const double lightness = meanLightness(shot);
            EXPECT_TRUE(dark ? lightness < 0.3 : lightness > 0.7) << what << " lightness " << lightness;
        };
        expectAppearance(panelShot, "panel");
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
            ASSERT_TRUE(openVantleFromTheStatusMenu(pid, *strip)) << "no status menu";
            const std::optional<QRect> window = waitForMainWindowShown(pid);
            ASSERT_TRUE(window) << "no main window";
            expectAppearance(saveWindowShot(*window, "program-main-window-" + suffix), "main window");
        }

        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// The top of the first section accent bar of `colour` in `area`: a column of
// at least 16 pixels of it (the bar is 22 high; sparklines and capsule bars
// in the sections' rows are lower than that).
std::optional<int> accentBarTop(const QImage& image, const QRect& area, const QColor& colour) {
    const auto near = [&](const QColor& c) {
        return std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
               std::abs(c.blue() - colour.blue()) < 24;
    };
    std::optional<int> top;
    for (int x = area.left(); x <= area.right(); ++x) {
        int run = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            run = near(image.pixelColor(x, y)) ? run + 1 : 0;
            if (run == 16 && (!top || y - 15 < *top)) top = y - 15;
        }
    }
    return top;
}

// The modern style with only the memory and network panels left on.
QString memoryAndNetworkOnly(const char* appearance) {
    return QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true,
        "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "modern", "kelvas.appearanceMode": "%1",
        "kelvas.panelVisible.battery": false, "kelvas.panelVisible.cpu": false,
        "kelvas.panelVisible.gpu": false, "kelvas.panelVisible.disk": false,
        "kelvas.panelVisible.sensors": false, "kelvas.panelVisible.settings": false})")
        .arg(appearance);
}

// The Monitor page's panel switches, as stored: the modern style keeps only
// the sections of the panels left on, in their order.
TEST_F(ProgramOnX11, PanelsSwitchedOffLeaveTheModernStyleLightAndDark) {
    for (const char* appearance : {"light", "dark"}) {
        QProcess program;
        const std::optional<OpenedPanel> opened = startWithPanelOpen(sandbox, program,
                                                                     memoryAndNetworkOnly(appearance));
        ASSERT_TRUE(opened) << "no panel";
        const QImage shot = saveWindowShot(opened->panel,
                                           QStringLiteral("program-panel-modern-two-panels-%1.png").arg(appearance));

        // The left edge of the tab, right of the sidebar, where the section headers start.
        const QRect edge(56, 0, 60, shot.height() - 40);
        const std::optional<int> memory = accentBarTop(shot, edge, ThemePalette::purple());
        const std::optional<int> network = accentBarTop(shot, edge, ThemePalette::blue());
        ASSERT_TRUE(memory.has_value()) << appearance << ": the memory section";
        ASSERT_TRUE(network.has_value()) << appearance << ": the network section";
        EXPECT_LT(*memory, *network) << appearance;
        EXPECT_LT(*memory, shot.height() / 3) << appearance << ": memory comes first, under the header";
        EXPECT_FALSE(accentBarTop(shot, edge, ThemePalette::green())) << appearance << ": battery or GPU";
        EXPECT_FALSE(accentBarTop(shot, edge, ThemePalette::orange())) << appearance << ": disk or sensors";
        EXPECT_FALSE(accentBarTop(shot, edge, color(AccentPreset::cyan))) << appearance << ": CPU or tools";

        ::kill(static_cast<pid_t>(opened->pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// A click on a modern section's header folds its body on the program's frame
// clock, the section below rising to meet it; a second click unfolds it.
TEST_F(ProgramOnX11, AModernSectionFoldsAndUnfoldsOnAClickLightAndDark) {
    for (const char* appearance : {"light", "dark"}) {
        QProcess program;
        const std::optional<OpenedPanel> opened = startWithPanelOpen(sandbox, program,
                                                                     memoryAndNetworkOnly(appearance));
        ASSERT_TRUE(opened) << "no panel";
        const QRect& panel = opened->panel;
        const QRect edge(56, 0, 60, panel.height() - 40);
        const auto tops = [&] {
            const QImage shot = grabScreen().copy(panel);
            return std::pair(accentBarTop(shot, edge, ThemePalette::purple()),
                             accentBarTop(shot, edge, ThemePalette::blue()));
        };
        const auto first = tops();
        ASSERT_TRUE(first.first && first.second) << appearance;
        const int memory = *first.first;
        const int network = *first.second;
        // Where the network section rests: the same place in two looks a frame apart.
        const auto networkSettlesAt = [&](const std::function<bool(int)>& where) -> std::optional<int> {
            const QDeadlineTimer deadline(10000);
            std::optional<int> last;
            while (!deadline.hasExpired()) {
                const std::optional<int> now = tops().second;
                if (now && now == last && where(*now)) return now;
                last = now;
                spinFor(50);  // looks more than a frame apart
            }
            return std::nullopt;
        };

        // On the memory header's title. The body's process list may grow
        // meanwhile, so the unfolded place is only far below the folded one.
        const QPoint title = panel.topLeft() + QPoint(edge.left() + 40, memory + 11);
        ASSERT_TRUE(clickAt(title, 1));
        const std::optional<int> folded = networkSettlesAt([&](int top) { return top < network - 40; });
        ASSERT_TRUE(folded) << appearance << ": no fold";
        const QImage shot = saveWindowShot(panel, QStringLiteral("program-panel-modern-folded-%1.png").arg(appearance));
        EXPECT_EQ(accentBarTop(shot, edge, ThemePalette::purple()), std::optional(memory)) << appearance;

        ASSERT_TRUE(clickAt(title, 1));
        EXPECT_TRUE(networkSettlesAt([&](int top) { return top > *folded + 40; })) << appearance << ": no unfold";

        ::kill(static_cast<pid_t>(opened->pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// Pixels of `area` in the glass deck's backdrop: dark, and bluer than they are green.
double deckBackdropShare(const QImage& image, const QRect& area) {
    int deck = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            deck += c.lightness() < 90 && c.blue() > c.green() ? 1 : 0;
            ++count;
        }
    }
    return count ? double(deck) / count : 0;
}

// The glass deck's live chip: its green dot in the header, at the top left of the tab.
std::optional<QPoint> liveDotIn(const QImage& image, const QRect& header) {
    for (int y = header.top(); y <= header.bottom(); ++y) {
        for (int x = header.left(); x <= header.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 150 && c.red() < 120 && c.green() > c.blue() + 40) return QPoint(x + 2, y + 2);
        }
    }
    return std::nullopt;
}

TEST_F(ProgramOnX11, TheGlassDeckShowsInThePanelAndTheMainWindowLightAndDark) {
    for (const char* appearance : {"light", "dark"}) {
        QProcess program;
        const std::optional<OpenedPanel> opened = startWithPanelOpen(
            sandbox, program,
            QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true,
            "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "glassdeck", "kelvas.appearanceMode": "%1"})")
                .arg(appearance));
        ASSERT_TRUE(opened) << "no panel";
        const qint64 pid = opened->pid;
        const std::optional<QRect> strip = opened->strip;
        const std::optional<QRect> panel = opened->panel;

        // The tab right of the sidebar: the dark backdrop whatever the
        // appearance, the header's white title, frosted cards lighter than it.
        const QRect tab(panel->left() + 60, panel->top() + 8, panel->width() - 72, panel->height() - 60);
        const QImage panelShot = grabScreen();
        saveWindowShot(*panel, QStringLiteral("program-panel-glassdeck-%1.png").arg(appearance));
        // Frosted cards are light on the light appearance: the backdrop shows around them.
        EXPECT_GT(deckBackdropShare(panelShot, tab), 0.25) << appearance;
        EXPECT_GT(deckBackdropShare(panelShot, QRect(tab.left(), tab.top(), tab.width(), 80)), 0.6) << appearance;
        const QRect title(tab.left(), tab.top(), 120, 40);
        EXPECT_GT(pixelsApartFrom(panelShot, title, Qt::black), 30) << "the white title";
        EXPECT_TRUE(liveDotIn(panelShot, QRect(tab.left(), tab.top(), 100, 100))) << "the live chip";

        ASSERT_TRUE(openVantleFromTheStatusMenu(pid, *strip)) << "no status menu";
        const std::optional<QRect> window = waitForMainWindowShown(pid);
        ASSERT_TRUE(window) << "no main window";
        const QImage windowShot = grabScreen();
        saveWindowShot(*window, QStringLiteral("program-main-window-glassdeck-%1.png").arg(appearance));
        const QRect windowTab(window->left() + 80, window->top() + 10, window->width() - 100, window->height() - 40);
        EXPECT_GT(deckBackdropShare(windowShot, windowTab), 0.25) << appearance;

        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// A new window of the program that is neither its strip, its panel nor an
// earlier window: the hidden alert.
std::optional<QRect> waitForAlert(qint64 pid, const QList<QRect>& before) {
    std::optional<QRect> alert;
    spinUntil(
        [&] {
            for (const QRect& frame : windowsOf(pid)) {
                if (!before.contains(frame) && frame.size() != QSize(360, 580) && frame.height() >= 60) alert = frame;
            }
            return alert && pixelsDrawnOn(grabScreen(), *alert) > 100;
        },
        10000);
    return alert;
}

// Its default button, "Nice", from the keyboard of the window under the pointer.
bool closeAlert(qint64 pid, const QRect& alert) {
    if (!clickAt(QPoint(alert.left() + alert.width() / 2, alert.top() + 12), 1)) return false;
    xdotool({"key", "Return"});
    return spinUntil([&] { return !windowsOf(pid).contains(alert); }, 10000);
}

TEST_F(ProgramOnX11, EachDoorRevealsTheHiddenAlert) {
    sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true,
        "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "glassdeck"})");
    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    const std::optional<QRect> strip = waitForStripShown(pid);
    ASSERT_TRUE(strip) << "no status strip";
    const auto reveals = [&] { return log().count(QStringLiteral("easter egg revealed")); };

    // Three quick clicks on the status item: open, close, and the alert.
    QList<QRect> before = windowsOf(pid);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(strip->center().x()), QString::number(strip->center().y()),
                         "click", "--repeat", "3", "--delay", "250", "1"})
                    .succeeded());
    std::optional<QRect> alert = waitForAlert(pid, before);
    ASSERT_TRUE(alert) << "no alert after the triple click";
    EXPECT_TRUE(spinUntil([&] { return reveals() == 1; }, 10000)) << qPrintable(log());
    saveWindowShot(*alert, "program-easter-egg-alert.png");
    EXPECT_FALSE(windowOfSize(pid, {360, 580})) << "the third click did nothing else: the panel stays closed";
    ASSERT_TRUE(closeAlert(pid, *alert)) << "the alert stayed";

    // The live chip at once; the version label on the fifth quick tap.
    ASSERT_TRUE(clickAt(strip->center(), 1));
    const std::optional<QRect> panel = waitForPanelShown(pid);
    ASSERT_TRUE(panel) << "no panel";
    const std::optional<QPoint> dot = liveDotIn(grabScreen(), QRect(panel->left() + 60, panel->top() + 8, 100, 100));
    ASSERT_TRUE(dot) << "no live chip";
    before = windowsOf(pid);
    ASSERT_TRUE(clickAt(*dot + QPoint(10, 0), 1));
    alert = waitForAlert(pid, before);
    ASSERT_TRUE(alert) << "no alert after the live chip";
    EXPECT_TRUE(spinUntil([&] { return reveals() == 2; }, 10000));
    ASSERT_TRUE(closeAlert(pid, *alert));

    ASSERT_EQ(openPanel(pid, *strip), panel);
    before = windowsOf(pid);
    const QPoint version = *dot + QPoint(55, 0);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(version.x()), QString::number(version.y()), "click", "--repeat",
                         "4", "--delay", "200", "1"})
                    .succeeded());
    EXPECT_EQ(reveals(), 2) << "four taps are not five";
    ASSERT_TRUE(clickAt(version, 1));
    alert = waitForAlert(pid, before);
    ASSERT_TRUE(alert) << "no alert after five taps on the version";
    EXPECT_TRUE(spinUntil([&] { return reveals() == 3; }, 10000));
    ASSERT_TRUE(closeAlert(pid, *alert));

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

// Clicks at `at`, `count` times 200 ms apart: well within the gap that ends a series.
bool tapQuickly(QPoint at, int count) {
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                    QString::number(count), "--delay", "200", "1"})
        .succeeded();
}

// The runs of columns with something drawn in them across `strip`, left to
// right; runs closer than a few pixels are one (the letters of a word). Any
// shade counts: a thin font (Noto Sans) draws small grey text faint.
QList<QRect> drawnRunsAcross(const QImage& image, const QRect& strip) {
    const QRgb backdrop = backdropOf(image, strip).rgb();
    const auto drawnIn = [&](int x) {
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            if (image.pixel(x, y) != backdrop) return true;
        }
        return false;
    };
    QList<QRect> runs;
    for (int x = strip.left(); x <= strip.right(); ++x) {
        if (!drawnIn(x)) continue;
        if (!runs.isEmpty() && x - runs.last().right() <= 4) {
            runs.last().setRight(x);
        } else {
            runs.append(QRect(x, strip.top(), 1, strip.height()));
        }
    }
    return runs;
}

// The version label of the panel's header: in the legacy column the third line
// of the titles at the left, in the modern header the end of the row that
// holds the live indicator.
std::optional<QPoint> headerVersionIn(const QString& style, const QRect& panel, const QPoint& liveDot) {
    const QImage screen = grabScreen();
    if (style == "legacy") {
        const QRect titles(panel.left() + 55, panel.top() + 4, 120, 60);
        const QList<int> lines = drawnBands(screen.copy(titles));
        if (lines.size() < 3) return std::nullopt;
        return QPoint(titles.left() + 12, titles.top() + lines.at(2));
    }
    const QRect row(liveDot.x() + 4, liveDot.y() - 6, panel.right() - 8 - liveDot.x() - 4, 12);
    // Near the row's right end: in a font with narrow spaces (Noto Sans) the
    // version and the word before it are one run.
    const QList<QRect> runs = drawnRunsAcross(screen, row);
    if (runs.isEmpty()) return std::nullopt;
    return QPoint(runs.last().right() - std::min(6, runs.last().width() / 2), liveDot.y());
}

TEST_F(ProgramOnX11, TheLegacyAndModernHeadersRevealTheHiddenAlert) {
    for (const QString style : {"legacy", "modern"}) {
        sandbox.writeSettings(QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true,
            "kelvas.uiStyle.useLegacyDefault.152": true, "kelvas.uiStyle": "%1"})")
                                  .arg(style)
                                  .toUtf8());
        QProcess program;
        start(program);
        const qint64 pid = program.processId();
        const std::optional<QRect> strip = waitForStripShown(pid);
        ASSERT_TRUE(strip) << "no status strip";
        // The log carries on from the style before.
        const qsizetype earlier = log().count(QStringLiteral("easter egg revealed"));
        const auto reveals = [&] { return log().count(QStringLiteral("easter egg revealed")) - earlier; };

        // The live indicator at the top right, at once.
        std::optional<QRect> panel = openPanel(pid, *strip);
        ASSERT_TRUE(panel) << qPrintable(style) << ": no panel";
        const std::optional<QPoint> dot = liveDotIn(
            grabScreen(), QRect(panel->left() + 180, panel->top() + 4, panel->width() - 190, 40));
        ASSERT_TRUE(dot) << qPrintable(style) << ": no live indicator";
        QList<QRect> before = windowsOf(pid);
        ASSERT_TRUE(clickAt(*dot + QPoint(10, 0), 1));
        std::optional<QRect> alert = waitForAlert(pid, before);
        ASSERT_TRUE(alert) << qPrintable(style) << ": no alert after the live indicator";
        EXPECT_TRUE(spinUntil([&] { return reveals() == 1; }, 10000)) << qPrintable(style);
        saveWindowShot(*alert, QStringLiteral("program-easter-egg-alert-%1.png").arg(style));
        ASSERT_TRUE(closeAlert(pid, *alert)) << qPrintable(style) << ": the alert stayed";

        // The version label on the fifth quick tap.
        panel = openPanel(pid, *strip);
        ASSERT_TRUE(panel) << qPrintable(style) << ": no panel";
        saveWindowShot(*panel, QStringLiteral("program-panel-%1-header.png").arg(style));
        const std::optional<QPoint> version = headerVersionIn(style, *panel, *dot);
        ASSERT_TRUE(version) << qPrintable(style) << ": no version label";
        before = windowsOf(pid);
        ASSERT_TRUE(tapQuickly(*version, 5));
        alert = waitForAlert(pid, before);
        ASSERT_TRUE(alert) << qPrintable(style) << ": no alert after five taps on the version";
        EXPECT_TRUE(spinUntil([&] { return reveals() == 2; }, 10000)) << qPrintable(style);
        ASSERT_TRUE(closeAlert(pid, *alert));

        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

TEST_F(ProgramOnX11, FiveTapsOnTheGeneralPagesVersionRowRevealTheHiddenAlert) {
    sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true})");
    sandbox.environment.insert("VANTLE_OPEN_SETTINGS", "general");
    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    const std::optional<QRect> window = waitForMainWindowShown(pid);
    ASSERT_TRUE(window) << "no main window";

    // To the page's end, the wheel over its left margin; then, from the bottom
    // of the page's column: "Launch CLI", the install location, the version.
    const QPoint margin(window->left() + 165, window->bottom() - 120);
    for (int step = 0; step < 20; ++step) ASSERT_TRUE(clickAt(margin, 5));
    const QRect column(window->left() + 170, window->top() + 110, 330, window->height() - 115);
    const std::optional<QImage> last = stillPicture([&] { return grabScreen().copy(column); });
    ASSERT_TRUE(last) << "the page kept moving";
    const QList<int> rows = drawnBands(*last);
    ASSERT_GE(rows.size(), 3);
    const QPoint versionRow(column.left() + 15, column.top() + rows.at(rows.size() - 3));

    const QList<QRect> before = windowsOf(pid);
    ASSERT_TRUE(tapQuickly(versionRow, 5));
    const std::optional<QRect> alert = waitForAlert(pid, before);
    ASSERT_TRUE(alert) << "no alert after five taps on the version row";
    EXPECT_TRUE(spinUntil([&] { return log().count(QStringLiteral("easter egg revealed")) == 1; }, 10000));
    saveWindowShot(*alert, "program-easter-egg-alert-general.png");
    ASSERT_TRUE(closeAlert(pid, *alert));

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace vantle::test
