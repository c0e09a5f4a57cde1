// The status item, its popover panel and the game overlay on a real X server
// (Xvfb from scripts/with-test-services) with no tray, clicked with real pointer events.
#include "platform/status_item.h"
#include "shell/menu_bar_refresh_pipeline.h"
#include "shell/overlay_window_controller.h"
#include "shell/popover_controller.h"
#include "shell/popover_panel.h"
#include "shell/status_item_controller.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/x11_screen.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::clickAt;
using test::spinUntil;

class MenuBarOnX11 : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        DefaultsSandbox::SetUp();
        // A shown popover wakes the shared monitors: no daemon of this machine may answer them.
        ASSERT_TRUE(test::processSystemBus().isRunning());
        // A session bus without a StatusNotifierWatcher, and no tray: the item is our strip.
        ASSERT_TRUE(bus.isRunning());
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    }

    test::PrivateBus bus{test::PrivateBus::Kind::Session};
};

TEST_F(MenuBarOnX11, AClickOnTheStripOpensThePanelUnderItAndAnotherClosesIt) {
    StatusItemController controller;
    platform::StatusItem& item = controller.statusItem();
    ASSERT_TRUE(spinUntil([&] { return item.backend() == platform::StatusItem::Backend::Strip; }));
    controller.pipeline().refreshStatusItem();
    ASSERT_FALSE(item.title().isEmpty());
    const QRect strip = item.buttonRect();
    ASSERT_FALSE(strip.isEmpty());
    // A click reaches the strip once the X server shows it.
    const QColor root(Qt::black);
    ASSERT_TRUE(spinUntil([&] {
        return test::pixelsApartFrom(test::grabScreen(), strip, root) > strip.width() * strip.height() / 2;
    })) << "no strip shown";

    ASSERT_TRUE(clickAt(strip.center(), 1));
    const PopoverController& popover = controller.popover();
    ASSERT_TRUE(spinUntil([&] { return popover.isVisible() && popover.menuPanel()->windowHandle()->isExposed(); }));
    const QRect frame = popover.menuPanel()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frame.top(), strip.bottom() + 1 + PopoverPanel::kGap);
    EXPECT_EQ(frame.right(), screen.right() - PopoverPanel::kGap);
    ASSERT_TRUE(spinUntil([&] { return popover.menuPanel()->content() != nullptr; }));

    // Both on screen: the strip's text and the panel's page over the black root window.
    QImage shot;
    ASSERT_TRUE(spinUntil([&] {
        shot = test::grabScreen();
        // The page's text is dark; the rest of the panel stands out from the root window.
        return test::pixelsApartFrom(shot, frame.adjusted(20, 20, -20, -20), root) >
               (frame.width() - 40) * (frame.height() - 40) * 8 / 10;
    })) << "the panel is not drawn";
    EXPECT_GT(test::pixelsApartFrom(shot, strip, root), strip.width() * strip.height() / 2) << "no strip";
    EXPECT_FALSE(test::saveScreenshot("status_strip_popover.png").isEmpty());

    ASSERT_TRUE(clickAt(strip.center(), 1));
    ASSERT_TRUE(spinUntil([&] { return !popover.isVisible(); }));

    // A right click brings the status menu at the pointer.
    ASSERT_TRUE(clickAt(strip.center(), 3));
    QMenu* menu = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return menu->windowHandle() && menu->windowHandle()->isExposed(); }));
    EXPECT_FALSE(test::saveScreenshot("status_menu.png").isEmpty());
    menu->close();
    EXPECT_FALSE(popover.isVisible());
}

// Records the presses it gets.
class PressTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(MenuBarOnX11, TheOverlayShowsOnTopAndLetsClicksThroughToTheWindowBelow) {
    // A window where the overlay will be (there is no window manager to keep
    // the overlay on top: it goes up after that window).
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect area(OverlayWindowController::originFor(free), OverlayWindowController::kSize);
    PressTarget below;
    below.setGeometry(area.adjusted(-40, -10, 40, 40));
    below.show();
    ASSERT_TRUE(spinUntil([&] { return below.windowHandle()->isExposed(); }));

    OverlayWindowController& overlay = OverlayWindowController::shared();
    overlay.show();
    QWidget* panel = overlay.panel();
    ASSERT_TRUE(spinUntil([&] { return panel->windowHandle()->isExposed(); }));
    ASSERT_EQ(panel->frameGeometry(), area);

    // The HUD is drawn over the window below.
    QImage shot;
    EXPECT_TRUE(spinUntil([&] {
        shot = test::grabScreen();
        return test::pixelsApartFrom(shot, area.adjusted(12, 8, -12, -8), below.palette().color(QPalette::Window)) >
               (area.width() - 24) * (area.height() - 16) / 2;
    })) << "no overlay drawn";
    EXPECT_FALSE(test::saveScreenshot("game_overlay.png").isEmpty());

    ASSERT_TRUE(clickAt(area.center(), 1));
    EXPECT_TRUE(spinUntil([&] { return below.presses == 1; }));
    EXPECT_FALSE(panel->isActiveWindow());
    overlay.hide();
}

}  // namespace
}  // namespace vantle
