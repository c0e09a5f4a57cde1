/*
 * Covers the popover from geometry to lifetime: PopoverPanel's static functions compute a size and
 * frame from an anchor and a free area, and PopoverController shows, hides and closes the panel
 * built on them. The page arrives only after a delay, so the tests spin the event loop before they
 * look for it. Hiding keeps the panel, closing releases it. Both report to the shared
 * UIVisibility, whose state also drives MonitorActivity.
 */
#include "sampling/monitor_activity.h"
#include "shell/popover_controller.h"
#include "shell/popover_panel.h"
#include "shell/ui_visibility.h"

#include "support/event_loop.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace vantle {
namespace {

using test::spinFor;
using test::spinUntil;

// The panel is 360 × 580 with a gap of 8. Centred under an item at x 600, 80 wide: 640 − 180 =
// 460, and y is 24 + 8 = 32. At the far right the centred x would be 1255 − 180 = 1075, which ends
// at 1435, so it is moved to 912. Without a screen that 1075 stays, because there is nothing to
// clamp to.
TEST(PopoverPlacement, HangsUnderTheItemInsideTheFreeAreaOrAboveItAtTheBottom) {
    const QRect screen(0, 24, 1280, 776);  // free area under a 24-point top bar
    const struct {
        const char* what;
        QRect item;
        std::optional<QRect> available;
        QPoint expected;
    } cases[] = {
        {"centred under the item", QRect(600, 0, 80, 24), screen, QPoint(460, 32)},
        {"far right: 8 inside the right side", QRect(1230, 0, 50, 24), screen, QPoint(1280 - 360 - 8, 32)},
        {"far left: 8 inside the left side", QRect(0, 0, 40, 24), screen, QPoint(8, 32)},
        {"at the bottom: 8 above the item", QRect(600, 776, 80, 24), QRect(0, 0, 1280, 776),
         QPoint(460, 776 - 8 - 580)},
        {"no screen: as computed", QRect(1230, 780, 50, 24), std::nullopt, QPoint(1075, 812)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PopoverPanel::frameFor(c.item, c.available), QRect(c.expected, QSize(360, 580))) << c.what;
    }
}

// Before, a screen under about 613 points put the panel wholly above it
// (800 × 600: y = −588), and a narrow one past its left side.
TEST(PopoverPlacement, ShrinksToTheFreeAreaAndNeverLeavesIt) {
    // Centred, the panel would start at 750 − 180 = 570 and end at 930. On a screen 800 wide it
    // moves to 800 − 8 − 360 = 432, and its height is cut to 600 − 8 − 32 = 560.
    const QRect item(700, 0, 100, 24);  // an item at the top right
    const struct {
        const char* what;
        QRect item;
        QRect available;
        QSize wanted;
        QRect expected;
    } cases[] = {
        {"800 x 600: as tall as the room under the item", item, QRect(0, 0, 800, 600), QSize(360, 580),
         QRect(432, 32, 360, 560)},
        {"scale 2 on 1600 x 1000", QRect(700, 0, 100, 21), QRect(0, 0, 800, 500), QSize(360, 580),
         QRect(432, 29, 360, 463)},
        {"an item at the bottom: as tall as the room above it", QRect(700, 576, 100, 24), QRect(0, 0, 800, 600),
         QSize(360, 580), QRect(432, 8, 360, 560)},
        {"too narrow: 8 inside both sides", QRect(100, 0, 40, 24), QRect(0, 24, 370, 776), QSize(360, 580),
         QRect(8, 32, 354, 580)},
        {"larger text: a larger panel", QRect(600, 0, 80, 24), QRect(0, 24, 1280, 776), QSize(720, 1160),
         QRect(280, 32, 720, 760)},
        {"an item in the middle of a low screen: covering it", QRect(300, 180, 100, 24), QRect(0, 0, 800, 400),
         QSize(360, 580), QRect(170, 8, 360, 384)},
    };
    // In the last case the item spans y 180 to 204. Below it remain 400 − 8 − 212 = 180 points and
    // above it 180 − 8 − 8 = 164, so the panel covers the item and takes the full height less both
    // margins, 384. In the narrow case the width becomes 370 − 16 = 354 while the height stays
    // 580.
    for (const auto& c : cases) {
        const QRect frame = PopoverPanel::frameFor(c.item, c.available, c.wanted);
        EXPECT_EQ(frame, c.expected) << c.what;
        EXPECT_TRUE(c.available.contains(frame)) << c.what;
    }
}

TEST(PopoverPlacement, GrowsWithTheText) {
    EXPECT_EQ(PopoverPanel::sizeFor(1), QSize(360, 580));
    EXPECT_EQ(PopoverPanel::sizeFor(0.88), QSize(360, 580));  // a smaller text keeps the panel
    // Both sides scale by the factor: 360 × 2.25 = 810 and 580 × 2.25 = 1305. Factors below 1 are
    // held at the base size.
    EXPECT_EQ(PopoverPanel::sizeFor(2.25), QSize(810, 1305));
}

TEST(PopoverPlacement, AClickOnAPanelBesideTheFreeAreaKeepsThePopoverOffThatPanel) {
    // The free area runs from y 28 to 772. A click outside it is anchored to the nearer edge, so
    // the popover's top is 28 + 8 = 36 wherever in the top bar the click fell. QRect::bottom() is
    // the last row inside, hence the + 1 below.
    const QRect free(0, 28, 1280, 744);  // bars of 28 points at the top and the bottom
    // A click in the top bar: the popover starts 8 points under the bar.
    EXPECT_EQ(PopoverPanel::frameFor(PopoverPanel::anchorFor({900, 12}, free), free).topLeft(), QPoint(720, 36));
    // A click in the bottom bar: the popover ends 8 points over it.
    EXPECT_EQ(PopoverPanel::frameFor(PopoverPanel::anchorFor({900, 790}, free), free).bottom() + 1, 772 - 8);
    // A click inside the free area (a floating dock): under the point.
    EXPECT_EQ(PopoverPanel::frameFor(PopoverPanel::anchorFor({900, 100}, free), free).topLeft(), QPoint(720, 108));
}

class PopoverTest : public ::testing::Test {
protected:
    // A shown popover wakes the shared monitors: no daemon of this machine may answer them.
    void SetUp() override { ASSERT_TRUE(test::processSystemBus().isRunning()); }
    // Closing rather than hiding also resets the shared UIVisibility, which outlives this fixture
    // and would otherwise still report a shown popover to the next test.
    void TearDown() override { popover.closePopover(); }

    QRect freeArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The item lies inside the free area at its top, so the panel hangs under it and is clamped at
    // the right side.
    QRect itemAtTopRight() const { return QRect(freeArea().right() - 120, freeArea().top(), 120, 24); }
    void show() { popover.showPopover(itemAtTopRight(), itemAtTopRight().center()); }

    PopoverController popover;
};

TEST_F(PopoverTest, TheFirstShowMakesThePanelAndItsPageArrivesALittleLater) {
    EXPECT_EQ(popover.menuPanel(), nullptr);
    show();
    PopoverPanel* panel = popover.menuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frameGeometry(), PopoverPanel::frameFor(itemAtTopRight(), freeArea()));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(UIVisibility::shared().isPopoverShown());
    EXPECT_TRUE(popover.isClickAwayMonitorActive());

    // Read before the event loop has turned: the panel is already on screen, but its page is still
    // to come.
    EXPECT_EQ(panel->content(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->content() != nullptr; }));
    EXPECT_EQ(panel->content(), popover.popoverHosting());
    EXPECT_EQ(panel->content()->size(), PopoverPanel::kSize);

    popover.hidePopover();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(UIVisibility::shared().isPopoverShown());
    EXPECT_FALSE(popover.isClickAwayMonitorActive());
    show();
    EXPECT_EQ(popover.menuPanel(), panel);  // kept and reused
    // No wait this time: the page stayed in the hidden panel and is there as soon as it is shown
    // again.
    EXPECT_EQ(panel->content(), popover.popoverHosting());
}

TEST_F(PopoverTest, APanelHiddenBeforeItsPageArrivesGetsItOnTheNextShow) {
    show();
    popover.hidePopover();
    // Three times the delay is ample for a pending page to arrive. It must not be put into a
    // hidden panel, and the next show has to schedule it anew.
    spinFor(3 * PopoverController::kContentDelayMs);
    EXPECT_EQ(popover.menuPanel()->content(), nullptr);
    show();
    EXPECT_TRUE(spinUntil([&] { return popover.menuPanel()->content() != nullptr; }));
}

TEST_F(PopoverTest, ClosingReleasesThePanelAndItsPage) {
    show();
    // Waits for the page so that there are both a panel and a page to release.
    ASSERT_TRUE(spinUntil([&] { return popover.menuPanel()->content() != nullptr; }));
    popover.closePopover();
    EXPECT_EQ(popover.menuPanel(), nullptr);
    EXPECT_EQ(popover.popoverHosting(), nullptr);
    EXPECT_FALSE(UIVisibility::shared().isPopoverShown());
    show();
    EXPECT_TRUE(popover.isVisible());
}

TEST_F(PopoverTest, APressInAnotherWindowClosesItButNotOnThePanelTheItemOrAMenu) {
    QWidget other;
    other.setGeometry(50, 300, 200, 200);
    other.show();
    // The item's own window (the strip), whose click toggles the panel itself.
    QWidget item(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // The strip must not take the activation from the panel, since losing it closes the popover
    // and would hide what the presses do.
    item.setAttribute(Qt::WA_ShowWithoutActivating);
    item.setGeometry(itemAtTopRight());
    item.show();
    ASSERT_TRUE(spinUntil([&] { return other.windowHandle()->isExposed() && item.windowHandle()->isExposed(); }));
    show();
    PopoverPanel* panel = popover.menuPanel();

    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mousePress(item.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(item.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QMenu menu;
    menu.addAction("Item");
    // The menu starts 150 points left of the panel, so the press at its (5, 5) falls outside the
    // panel's rectangle and is spared only because it lands on a menu.
    menu.popup(panel->geometry().bottomLeft() + QPoint(-150, -100));
    ASSERT_TRUE(spinUntil([&] { return menu.isVisible(); }));
    QTest::mousePress(menu.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    menu.close();
    // A close may come from a later event, so the loop turns before the popover is said to have
    // stayed open.
    spinFor(50);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_FALSE(popover.wasJustClosedByClickAway());

    QTest::mousePress(other.windowHandle(), Qt::MiddleButton, {}, QPoint(10, 10));
    QTest::mouseRelease(other.windowHandle(), Qt::MiddleButton, {}, QPoint(10, 10));
    spinFor(50);
    EXPECT_TRUE(popover.isVisible()) << "only left and right presses count";

    QTest::mousePress(other.windowHandle(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(spinUntil([&] { return !popover.isVisible(); }));
    EXPECT_TRUE(popover.wasJustClosedByClickAway());
    EXPECT_FALSE(UIVisibility::shared().isPopoverShown());
    EXPECT_FALSE(popover.isClickAwayMonitorActive());
    // Releases the button that closed the popover, so that it does not count as held down in later
    // tests.
    QTest::mouseRelease(other.windowHandle(), Qt::RightButton, {}, QPoint(10, 10));
}

TEST_F(PopoverTest, LosingTheActivationClosesIt) {
    show();
    PopoverPanel* panel = popover.menuPanel();
    // The panel must first be active, or there would be no activation to lose.
    ASSERT_TRUE(spinUntil([&] { return panel->isActiveWindow(); }));
    QWidget other;
    other.setGeometry(50, 300, 200, 200);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(spinUntil([&] { return !popover.isVisible(); }));
    EXPECT_TRUE(popover.wasJustClosedByClickAway());
    // The flag is only a short memory of the closing and clears itself as the event loop runs.
    EXPECT_TRUE(spinUntil([&] { return !popover.wasJustClosedByClickAway(); }, 2000));
}

TEST(UIVisibilityTest, TheMonitorsSeeTheUIWhileThePopoverOrTheMainWindowIsUp) {
    ASSERT_TRUE(test::processSystemBus().isRunning());
    UIVisibility& ui = UIVisibility::shared();
    const struct {
        bool popover;
        bool window;
        bool visible;
    } cases[] = {
        {true, false, true}, {true, true, true}, {false, true, true}, {false, false, false}, {false, true, true},
    };
    // The rows run as one sequence on shared state, so they cover transitions too: the window
    // alone keeps the UI visible after the popover goes, and shows it again after both were down.
    for (const auto& c : cases) {
        ui.setPopoverShown(c.popover);
        ui.setMainWindowOpen(c.window);
        EXPECT_EQ(ui.isAnyVisible(), c.visible);
        EXPECT_EQ(MonitorActivity::isUIVisible(), c.visible) << c.popover << c.window;
    }
    // The last row left the window open and the popover down, so only the window has to be reset.
    ui.setMainWindowOpen(false);
}

}  // namespace
}  // namespace vantle
