// Unlucky and hostile input on the Settings pages of the real program, light
// and dark, on the X server of with-test-services: megabytes pasted into the
// UI-config editor, a FIFO chosen for import, launch at login from a path
// with "%". Whatever it meets, the page says what happened and the program
// still quits on SIGTERM within 5 s.
#include "settings/theme_palette.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <optional>

namespace vantle::test {
namespace {

constexpr QSize kMainWindow{520, 700};
// The settings pages lie right of the window's sidebar.
constexpr int kPageLeft = 175;

struct Band {
    int top = 0;
    int bottom = 0;
    int left = 0;   // the first drawn pixel of any of its rows
    int right = 0;  // the last
    int height() const { return bottom - top + 1; }
    int middle() const { return (top + bottom) / 2; }
};

// Runs of rows of the page with something drawn on them, top to bottom:
// below the header and its chips, left of the scroll bar.
QList<Band> bandsOf(const QImage& window) {
    const QRect page(kPageLeft, 110, window.width() - kPageLeft - 14, window.height() - 114);
    const QRgb backdrop = backdropOf(window, page).rgb();
    QList<Band> bands;
    std::optional<Band> open;
    for (int y = page.top(); y <= page.bottom(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = page.left(); x <= page.right(); ++x) {
            if (window.pixel(x, y) == backdrop) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) {
            if (open) bands.append(*open);
            open.reset();
            continue;
        }
        if (!open) open = Band{y, y, first, last};
        open->bottom = y;
        open->left = std::min(open->left, first);
        open->right = std::max(open->right, last);
    }
    if (open) bands.append(*open);
    return bands;
}

int warningPixels(const QImage& image, const QRect& area) {
    const QColor warning = ThemePalette::orange();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.hueF() - warning.hueF()) < 0.06 && c.saturationF() > 0.4;
        }
    }
    return count;
}

class SettingsInputOnX11 : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        sandbox.writeSettings(
            QStringLiteral(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.developerModeEnabled": true,
                                                "kelvas.appearanceMode": "%1"})")
                .arg(GetParam())
                .toUtf8());
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts the program on a settings page; the window's frame once drawn.
    std::optional<QRect> openPage(const QString& page) {
        sandbox.environment.insert("VANTLE_OPEN_SETTINGS", page);
        sandbox.start(program);
        if (!program.waitForStarted(5000)) return std::nullopt;
        std::optional<QRect> window;
        spinUntil(
            [&] {
                window = windowOfSize(program.processId(), kMainWindow);
                return window.has_value();
            },
            20000);
        return window && settled(*window) ? window : std::nullopt;
    }

    // The window's picture once its page holds still (the sidebar's live dot
    // never does).
    std::optional<QImage> settled(const QRect& frame) {
        const QRect page(kPageLeft, 0, frame.width() - kPageLeft, frame.height());
        return stillPicture(
            [&] { return grabScreen().copy(frame); }, page,
            [&](const QImage& shot) { return pixelsDrawnOn(shot, page) > page.width() * page.height() / 400; });
    }

    // The Developer page scrolled to its end, where the UI config is.
    std::optional<QImage> scrolledToEnd(const QRect& window) {
        for (int step = 0; step < 40; ++step) clickAt(QPoint(window.left() + kPageLeft + 5, window.bottom() - 120), 5);
        return settled(window);
    }

    // SIGTERM, and whether the program ended of it in time.
    bool quitsWithin5s() {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        return program.waitForFinished(5000) && program.exitStatus() == QProcess::NormalExit;
    }

    QString shotName(const QString& what) const { return QStringLiteral("settings-%1-%2.png").arg(what, GetParam()); }

    ProgramSandbox sandbox;
    QProcess program;
};

// The editor is the one tall band near the page's end: the UI config's
// buttons follow it ("Import UI config", save, import from file), then the
// note once there is one.
struct UIConfigArea {
    Band editor;
    QList<Band> after;
};

std::optional<UIConfigArea> uiConfigArea(const QImage& window) {
    const QList<Band> bands = bandsOf(window);
    qsizetype tallest = -1;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i].height() >= 60 && (tallest < 0 || bands[i].height() > bands[tallest].height())) tallest = i;
    }
    if (tallest < 0 || bands.size() < tallest + 4) return std::nullopt;
    return UIConfigArea{bands[tallest], bands.mid(tallest + 1)};
}

// The page's refusal, in the warning colour, right under the three buttons (where the footer
// was before it).
bool hasNote(const QImage& window, const UIConfigArea& area) {
    if (area.after.size() < 4) return false;
    const Band note = area.after.at(3);
    return warningPixels(window, QRect(note.left, note.top, note.right - note.left + 1, note.height())) > 20;
}

// Waits until the note shows; `picture` holds the window's last picture.
bool awaitNote(const QRect& window, QImage& picture) {
    return spinUntil(
        [&] {
            picture = grabScreen().copy(window);
            const std::optional<UIConfigArea> shown = uiConfigArea(picture);
            return shown && hasNote(picture, *shown);
        },
        30000);
}

TEST_P(SettingsInputOnX11, MegabytesPastedIntoTheEditorAreRefusedWithANote) {
    const std::optional<QRect> window = openPage("developer");
    ASSERT_TRUE(window) << "no main window";
    const std::optional<QImage> before = scrolledToEnd(*window);
    ASSERT_TRUE(before);
    const std::optional<UIConfigArea> area = uiConfigArea(*before);
    ASSERT_TRUE(area) << "no UI config editor on the page";

    // Ours to hand out for as long as the program asks for it.
    QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, 'x'));
    ASSERT_TRUE(clickAt(window->topLeft() + QPoint(area->editor.left + 40, area->editor.middle()), 1));
    ASSERT_TRUE(spinUntil([&] { return focusedWindow() == window; })) << "the window has no focus";
    ASSERT_TRUE(xdotool({"key", "ctrl+v"}).succeeded());

    // The note comes under the buttons, in the warning colour.
    QImage after;
    EXPECT_TRUE(awaitNote(*window, after)) << "no note";
    EXPECT_TRUE(after.save(artifactPath(shotName("developer-paste"))));
    const QRect inside(area->editor.left + 6, area->editor.top + 6, area->editor.right - area->editor.left - 12,
                       area->editor.height() - 12);
    EXPECT_LT(pixelsDrawnOn(after, inside), 100) << "the editor took no text: it shows its caret alone";
    EXPECT_TRUE(quitsWithin5s());
}

TEST_P(SettingsInputOnX11, AFifoChosenForImportIsRefusedWithoutWaitingForAWriter) {
    const QString fifo = sandbox.home() + "/ui-config.json";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::optional<QRect> window = openPage("developer");
    ASSERT_TRUE(window) << "no main window";
    const std::optional<QImage> before = scrolledToEnd(*window);
    ASSERT_TRUE(before);
    const std::optional<UIConfigArea> area = uiConfigArea(*before);
    ASSERT_TRUE(area) << "no UI config editor on the page";

    const Band importFromFile = area->after.at(2);
    ASSERT_TRUE(clickAt(window->topLeft() + QPoint(importFromFile.left + 10, importFromFile.middle()), 1));
    std::optional<QRect> dialog;
    ASSERT_TRUE(spinUntil([&] {
        for (const QRect& frame : windowsOf(program.processId())) {
            if (frame.size() != kMainWindow && frame.height() > 200) dialog = frame;
        }
        return dialog && focusedWindow() == dialog;
    })) << "no file dialog";
    ASSERT_TRUE(xdotool({"type", "--delay", "10", fifo}).succeeded());
    ASSERT_TRUE(xdotool({"key", "Return"}).succeeded());

    QImage after;
    EXPECT_TRUE(awaitNote(*window, after)) << "no note";
    EXPECT_TRUE(after.save(artifactPath(shotName("developer-fifo"))));
    EXPECT_TRUE(quitsWithin5s());
}

// A switch reaches the page's right margin; the title and texts above it do not.
std::optional<Band> firstSwitch(const QImage& window) {
    for (const Band& band : bandsOf(window)) {
        if (band.right >= window.width() - 30 && band.height() >= 14 && band.height() <= 40) {
            return band;
        }
    }
    return std::nullopt;
}

TEST_P(SettingsInputOnX11, LaunchAtLoginFromAPathWithAPercentSignSaysWhyItIsOff) {
    const QString folder = sandbox.home() + "/Vantle 100%";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(sandbox.executable, folder + "/vantle"));
    ASSERT_TRUE(QFile::setPermissions(folder + "/vantle", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    sandbox.executable = folder + "/vantle";

    const std::optional<QRect> window = openPage("general");
    ASSERT_TRUE(window) << "no main window";
    const std::optional<QImage> before = settled(*window);
    ASSERT_TRUE(before);
    const std::optional<Band> launchAtLogin = firstSwitch(*before);
    ASSERT_TRUE(launchAtLogin) << "no switch on the page";
    ASSERT_TRUE(clickAt(window->topLeft() + QPoint(launchAtLogin->right - 10, launchAtLogin->middle()), 1));

    // The reason comes under the switch's label, and the rows under it move down.
    std::optional<QImage> after;
    EXPECT_TRUE(spinUntil(
        [&] {
            after = settled(*window);
            return after && after->copy(0, launchAtLogin->bottom + 1, after->width(), 40) !=
                                before->copy(0, launchAtLogin->bottom + 1, before->width(), 40);
        },
        30000))
        << "no reason shown";
    if (after) {
        EXPECT_TRUE(after->save(artifactPath(shotName("general-percent-path"))));
    }
    EXPECT_FALSE(QFile::exists(sandbox.home() + "/config/autostart/vantle.desktop"));
    // The switch slides back off; a loaded machine may show it on the way.
    const QRect track(launchAtLogin->right - 33, launchAtLogin->top, 34, launchAtLogin->height());
    EXPECT_TRUE(spinUntil(
        [&] {
            after = settled(*window);
            return after && after->copy(track) == before->copy(track);
        },
        10000))
        << "the switch is off again";
    EXPECT_TRUE(quitsWithin5s());
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsInputOnX11, ::testing::Values("light", "dark"));

}  // namespace
}  // namespace vantle::test
