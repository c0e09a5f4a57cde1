/*
 * Checks which of the manager's two icons a status item wears as its surroundings change. An item
 * registered with a StatusNotifier watcher goes by the desktop's colour scheme, which the fake
 * portal supplies; an item on the program's own strip goes by the program's appearance mode. The
 * tests that attach an item run in their own process on a private session bus, and whether a fake
 * watcher is present there decides the item's backend, so the order of the setup steps matters.
 */
#include "shell/menu_bar_icon_manager.h"

#include "platform/appearance.h"
#include "platform/status_icon.h"
#include "platform/status_item.h"
#include "settings/app_appearance_mode.h"

#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::spinUntil;

TEST(MenuBarIconManagerTest, TheLightIconIsForADarkPanelAndTheDarkIconForALightOne) {
    const MenuBarIconManager& icons = MenuBarIconManager::shared();
    using platform::Appearance;
    // Pixels are compared here because two icons built separately need not share a cache key, even
    // when they draw the same.
    EXPECT_EQ(icons.lightImage().pixmap(18).toImage(),
              platform::statusIcon(Appearance::Name::darkAqua).pixmap(18).toImage());
    EXPECT_EQ(icons.darkImage().pixmap(18).toImage(),
              platform::statusIcon(Appearance::Name::aqua).pixmap(18).toImage());
    // Without this, the two checks above would also pass if both appearances gave the same
    // drawing.
    EXPECT_NE(icons.lightImage().pixmap(18).toImage(), icons.darkImage().pixmap(18).toImage());
}

TEST(MenuBarIconManagerTest, TheDesktopTurningLightSwapsThePanelsIconAtOnce) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    test::FakePortal portal(bus.address(), uint(1));  // dark
    ASSERT_TRUE(portal.isRunning());
    // The desktop's scheme is asked for without waiting: answered before the item is made.
    ASSERT_TRUE(spinUntil([] {
        return platform::Appearance::shared().systemAppearance() == platform::Appearance::Name::darkAqua;
    }));
    test::FakeStatusNotifierWatcher watcher;
    test::FakeStatusNotifierHost host;
    platform::StatusItem item;
    // The service name read below exists only once the item has registered.
    ASSERT_TRUE(spinUntil([&] { return watcher.registeredItems().size() == 1; }));
    ASSERT_EQ(item.backend(), platform::StatusItem::Backend::StatusNotifier);
    const QString service = watcher.registeredItems().constFirst();

    MenuBarIconManager& icons = MenuBarIconManager::shared();
    icons.attach(&item);
    // No event loop runs in between: attaching must set the icon before it returns.
    EXPECT_EQ(item.icon().cacheKey(), icons.lightImage().cacheKey());
    host.listenTo(service);

    portal.changeColorScheme(2);
    ASSERT_TRUE(spinUntil([&] { return host.heardCount("NewIcon") == 1; }));
    EXPECT_EQ(item.icon().cacheKey(), icons.darkImage().cacheKey());
    // Compares what the host reads from the item's service, not just the icon held in this
    // process.
    EXPECT_EQ(host.iconPixmap(service), platform::toStatusNotifierPixmaps(icons.darkImage()));

    // The program's own dark mode is not the panel's: the host's panel follows the desktop.
    apply(AppAppearanceMode::dark);
    // A swap that must not happen cannot be waited for, so the loop runs for 100 ms to let a wrong
    // one show.
    test::spinFor(100);
    EXPECT_EQ(item.icon().cacheKey(), icons.darkImage().cacheKey());
}

TEST(MenuBarIconManagerTest, TheStripsIconFollowsTheProgramsAppearance) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    platform::StatusItem item;
    ASSERT_TRUE(spinUntil([&] { return item.backend() == platform::StatusItem::Backend::Strip; }));
    MenuBarIconManager& icons = MenuBarIconManager::shared();
    apply(AppAppearanceMode::light);
    icons.attach(&item);
    EXPECT_EQ(item.icon().cacheKey(), icons.darkImage().cacheKey());
    // The oled mode counts as dark, so it calls for the light icon.
    apply(AppAppearanceMode::oled);
    EXPECT_TRUE(spinUntil([&] { return item.icon().cacheKey() == icons.lightImage().cacheKey(); }));
    apply(AppAppearanceMode::light);
    EXPECT_TRUE(spinUntil([&] { return item.icon().cacheKey() == icons.darkImage().cacheKey(); }));
}

// A panel that comes after the program: the item leaves the strip, drawn in
// the program's light palette, for a panel that follows the dark desktop.
TEST(MenuBarIconManagerTest, TheIconFollowsTheItemToANewPanel) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    test::FakePortal portal(bus.address(), uint(1));  // dark
    ASSERT_TRUE(portal.isRunning());
    // Program and desktop are set to opposite schemes; if they agreed, the move to the panel would
    // not change the icon.
    apply(AppAppearanceMode::light);
    platform::StatusItem item;
    ASSERT_TRUE(spinUntil([&] { return item.backend() == platform::StatusItem::Backend::Strip; }));
    MenuBarIconManager& icons = MenuBarIconManager::shared();
    icons.attach(&item);
    EXPECT_EQ(item.icon().cacheKey(), icons.darkImage().cacheKey());

    test::FakeStatusNotifierWatcher watcher;
    test::FakeStatusNotifierHost host;
    ASSERT_TRUE(spinUntil([&] { return watcher.registeredItems().size() == 1; }));
    // Checked without a further wait: the icon must already be switched when the registration is
    // seen.
    EXPECT_EQ(item.icon().cacheKey(), icons.lightImage().cacheKey());
    EXPECT_EQ(host.iconPixmap(watcher.registeredItems().constFirst()),
              platform::toStatusNotifierPixmaps(icons.lightImage()));
}

}  // namespace
}  // namespace vantle
