// The Cleaner tab of the main window on a real X server, over a fixture home
// and application folders, with screenshots in both appearances.
#include "cleaner_ui/app_cleaner_detail.h"
#include "cleaner_ui/app_cleaner_row.h"
#include "cleaner_ui/app_cleaner_view.h"
#include "cleaner_ui/cleaner_alert.h"
#include "ui_kit/minimal_button.h"
#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "shell/content_view.h"
#include "shell/main_window_controller.h"

#include "support/cleaner_fixture.h"
#include "support/event_loop.h"
#include "support/x11_screen.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

#include <utime.h>

namespace vantle {
namespace {

using test::CleanerFixture;
using test::spinUntil;

// Draws a rounded square on a transparent ground and returns the path, ready for an Icon= line.
QString icon(const QString& path, const QColor& colour) {
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the area outside the square must be cleared.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(4, 4, 56, 56, 14, 14);
    p.end();
    // QImage::save does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    image.save(path);
    return path;
}

// Everything queued has run and the window shows it.
void settle(QWidget* window) {
    // Queued work runs first, since it may still change widgets; the repaint then draws at once
    // instead of waiting for a paint event.
    ASSERT_TRUE(test::drainMainThread());
    window->repaint();
}

// Plants four apps with known sizes and use dates in a fixture home, then drives the shared main
// window over it. The window controller and the preferences store outlive a test, so TearDown has
// to undo what a test did to them.
class CleanerTabOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        platform::UserDefaults::shared().setBool(SettingsKeys::firstLaunchTipsSeen, true);
        fixture.emplace();
        const CleanerLocations& l = fixture->locations();
        const QString icons = fixture->root() + "/icons";
        // Each row gives the size of the AppImage and the date written to the recently used list.
        // A null date writes no bookmark, which leaves Music Player undated.
        const struct {
            const char* id;
            const char* name;
            QColor colour;
            int megabytes;
            const char* used;
        } apps[] = {
            {"org.example.Notes", "Notes", QColor(255, 196, 0), 3, "2026-12-12T09:00:00Z"},
            {"org.example.Paint", "Paint Studio", QColor(90, 140, 255), 12, "2026-11-02T18:30:00Z"},
            {"org.example.Player", "Music Player", QColor(255, 80, 120), 1, nullptr},
            {"org.example.Terminal", "Terminal", QColor(60, 60, 60), 0, "2026-12-14T08:00:00Z"},
        };
        for (const auto& a : apps) {
            const QString id = QString::fromLatin1(a.id);
            // The extra 100 bytes keep Terminal, at 0 megabytes, from being an empty file.
            const QString image = CleanerFixture::write(l.home + "/Apps/" + id + ".AppImage",
                                                        QByteArray(a.megabytes * 1024 * 1024 + 100, 'x'));
            // Only the list tells when these were used.
            utimbuf never{0, 0};
            // Must follow the write, which sets fresh times. Both access and modification time go
            // back to the epoch, so neither can pass for a recent use.
            utime(QFile::encodeName(image).constData(), &never);
            CleanerFixture::entry(fixture->userApplications(), id + ".desktop", QString::fromLatin1(a.name), image,
                                  "Icon=" + icon(icons + "/" + id + ".png", a.colour) + "\n");
            // The bookmark carries the display name, such as Paint Studio, not the desktop entry's
            // id.
            if (a.used) {
                recent += QString(
                              "<bookmark href=\"file:///x\"><info><metadata><bookmark:applications>"
                              "<bookmark:application name=\"%1\" modified=\"%2\"/>"
                              "</bookmark:applications></metadata></info></bookmark>\n")
                              .arg(a.name, a.used);
            }
        }
        // Written after the loop, once every bookmark is collected. The root element declares the
        // bookmark prefix that those elements use.
        CleanerFixture::write(l.recentlyUsedFile(), ("<xbel xmlns:bookmark=\"b\">\n" + recent + "</xbel>\n").toUtf8());
        // Paint Studio gets three leftovers: cache and settings under its id, data under its
        // display name. The detail must later offer exactly three toggles for them.
        CleanerFixture::write(l.cacheHome + "/org.example.Paint/tiles.bin", QByteArray(3 << 20, 'c'));
        CleanerFixture::write(l.configHome + "/org.example.Paint/settings.ini", "a=1");
        CleanerFixture::write(l.dataHome + "/Paint Studio/brushes/b1", QByteArray(200000, 'b'));
    }
    // GoogleTest calls this even when SetUp skipped; resetting an empty optional does nothing. The
    // window closes before the fixture behind it goes away.
    void TearDown() override {
        MainWindowController::shared().close();
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::system);
        fixture.reset();
    }

    // The main window on the Cleaner tab, once it is on screen; null when it never is.
    static QWidget* openCleanerTab() {
        MainWindowController& controller = MainWindowController::shared();
        controller.show({{"tab", "Cleaner"}});
        QWidget* window = controller.window();
        // The native window may not exist yet, and the X server exposes it some time after show(),
        // so both are polled.
        const bool exposed = spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
        return exposed ? window : nullptr;
    }

    // Optional so that it is built after the platform check and destroyed at a chosen point in
    // TearDown.
    std::optional<CleanerFixture> fixture;
    QString recent;
};

TEST_F(CleanerTabOnX11, ShowsTheListAndADetailInBothAppearances) {
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
    QWidget* window = openCleanerTab();
    ASSERT_NE(window, nullptr);
    auto* view = qobject_cast<AppCleanerView*>(MainWindowController::shared().content()->tabContent());
    ASSERT_NE(view, nullptr);
    // The order depends on dates that arrive after the apps are listed. Waiting for a row per app,
    // every size and the end of the date lookup keeps the checks and screenshots off a half-filled
    // list. The count is read afresh on each pass because it can still grow.
    ASSERT_TRUE(spinUntil([&] {
        const int listed = int(view->model()->apps().size());
        return listed >= 4 && view->rows().size() == listed && view->model()->sizesMeasured() == listed &&
               !view->model()->isEnrichingLastUsed();
    }));
    ASSERT_TRUE(test::drainMainThread());
    // Most recently used first; the one without a date after every dated one.
    // (This machine's system-wide Flatpaks, if any, are listed too.)
    QStringList order;
    for (AppCleanerRow* row : view->rows()) order.append(row->app().name);
    // The planted dates are 14 December for Terminal, 12 December for Notes and 2 November for
    // Paint Studio. The others are compared by position, as further apps may stand between them.
    EXPECT_EQ(order.first(), "Terminal");
    EXPECT_LT(order.indexOf("Notes"), order.indexOf("Paint Studio"));
    EXPECT_LT(order.indexOf("Paint Studio"), order.indexOf("Music Player"));
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-tab-light.png").isEmpty());
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::dark);
    ASSERT_TRUE(test::drainMainThread());
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-tab-dark.png").isEmpty());

    AppCleanerRow* paint = nullptr;
    for (AppCleanerRow* row : view->rows()) {
        if (row->app().name == "Paint Studio") paint = row;
    }
    ASSERT_NE(paint, nullptr);
    // The click goes to the row's centre in screen coordinates, so the window must already be on
    // screen with its layout done.
    ASSERT_TRUE(test::clickAt(paint->mapToGlobal(paint->rect().center()), 1));
    // The detail can open before its leftovers are found, so the wait covers both.
    ASSERT_TRUE(spinUntil([&] { return view->detail() && view->detail()->toggles().size() == 3; }));
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-detail-dark.png").isEmpty());
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
    ASSERT_TRUE(test::drainMainThread());
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-detail-light.png").isEmpty());
}

TEST_F(CleanerTabOnX11, TheConfirmationShowsEachStrangeNameAsOneLineThatReadsAsStored) {
    const CleanerLocations& l = fixture->locations();
    // A line break and a right-to-left override in the name, which is also
    // the name of its Application Support folder.
    const QString name = QString("Re\nport %1gpj.exe").arg(QChar(0x202E));
    // Text after the override is drawn reversed, so a name ending in gpj.exe would appear to end
    // in exe.jpg.
    QString written = name;
    written.replace("\n", "\\n");  // the entry's own escape
    // A raw line break would end the Name= line early, so the entry holds a backslash and an n.
    // The folder below carries the real line break, which Linux allows in file names.
    const QString entry = CleanerFixture::entry(fixture->userApplications(), "org.example.Report.desktop", written,
                                                "/bin/true");
    CleanerFixture::write(l.dataHome + "/" + name + "/data", "x");
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::dark);
    QWidget* window = openCleanerTab();
    ASSERT_NE(window, nullptr);
    auto* view = qobject_cast<AppCleanerView*>(MainWindowController::shared().content()->tabContent());
    ASSERT_NE(view, nullptr);
    AppCleanerRow* row = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            // Matched by the entry's path, which is plain, rather than by the strange name.
            for (AppCleanerRow* candidate : view->rows()) {
                if (candidate->app().path == entry) row = candidate;
            }
            return row != nullptr;
        },
        15000));
    view->select(row->app());
    // The data folder is the one leftover planted for this app, hence a single toggle.
    ASSERT_TRUE(spinUntil([&] { return view->detail() && view->detail()->toggles().size() == 1; }));
    view->detail()->moveAppButton()->click();
    // Checked with no wait: the click must have opened the confirmation by the time it returns.
    ASSERT_NE(view->confirmation(), nullptr);
    const QString listed = view->confirmation()->findChild<QPlainTextEdit*>()->toPlainText();
    const QString shown = "Re\\nport \\u{202E}gpj.exe";
    EXPECT_EQ(listed, entry + "\n" + l.dataHome + "/" + shown);
    // The one line break separates the two paths; an unescaped one from the name would make it
    // two.
    EXPECT_EQ(listed.count('\n'), 1);
    EXPECT_FALSE(listed.contains(QChar(0x202E)));
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-confirmation-strange-names-dark.png").isEmpty());
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
    ASSERT_TRUE(test::drainMainThread());
    settle(window);
    EXPECT_FALSE(test::saveScreenshot("cleaner-confirmation-strange-names-light.png").isEmpty());
    // Leaves through the dismiss button, so the move is never confirmed, and closes the detail
    // before TearDown closes the window.
    view->confirmation()->dismissButton()->click();
    view->closeDetail();
}

}  // namespace
}  // namespace vantle
