// The main window on a real X server (Xvfb from scripts/with-test-services)
// with this machine's live readings, driven by real pointer and key events.
#include "shell/main_window_controller.h"

#include "monitor_ui/legacy_monitor_column.h"
#include "monitor_ui/monitor_tab_content.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "shell/app_tab_sidebar.h"
#include "shell/content_view.h"

#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/x11_screen.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::spinUntil;
using test::xdotool;

// A real click in the middle of the widget.
bool clickOn(QWidget* widget) {
    // The pointer is moved in screen coordinates, so the centre is mapped out of the widget's own.
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // --sync holds the click back until the pointer has moved. True means only that xdotool
    // succeeded: the widget handles the click later in the event loop, so callers spin until its
    // effect shows.
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"}).succeeded();
}

class MainWindowOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        ASSERT_TRUE(test::processSystemBus().isRunning());
        platform::UserDefaults::shared().setBool(SettingsKeys::firstLaunchTipsSeen, true);
        MonitorActivity::setIsUIVisible(true);
        CPUMonitor::shared().applyVisibilityToHistories();
        CPUMonitor::shared().start();
    }
    // Runs even when SetUp skips or fails an assertion, so these calls may come without the
    // matching start. The objects are shared by the process, and what a test leaves in them would
    // reach the next one.
    void TearDown() override {
        MainWindowController::shared().close();
        CPUMonitor::shared().stop();
        MonitorActivity::setIsUIVisible(false);
        platform::UserDefaults::shared().remove(SettingsKeys::firstLaunchTipsSeen);
    }
};

TEST_F(MainWindowOnX11, OpensOnMonitorWithLiveReadingsAndTapsOpenAndCloseADetail) {
    MainWindowController& controller = MainWindowController::shared();
    controller.show({{"tab", "Monitor"}});
    QWidget* window = controller.window();
    // The window handle is null until the native window exists, hence the check before
    // isExposed().
    ASSERT_TRUE(spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // A few samples of this machine.
    ASSERT_TRUE(spinUntil([] { return CPUMonitor::shared().usageHistory().size() >= 3; }, 15000));
    ContentView* content = controller.content();
    // The cast gives null if another tab's content is showing, and the assertion below stops the
    // test before it is used.
    auto* tab = qobject_cast<MonitorTabContent*>(content->tabContent());
    ASSERT_NE(tab, nullptr);
    LegacyMonitorColumn* column = tab->legacyColumn();
    // The core count does not vary between samples, so it can be compared exactly, unlike a live
    // reading.
    EXPECT_EQ(column->statCell(3)->content().value, QString::number(CPUMonitor::shared().logicalCores()));
    test::saveScreenshot("x11-main-window-live.png");

    ASSERT_TRUE(clickOn(column->statCell(2)));
    ASSERT_TRUE(spinUntil([&] { return content->statDetail() == StatDetailKind::temperature; }));
    // The state changes before the detail is painted; this lets the event loop draw it for the
    // picture.
    test::spinFor(100);
    test::saveScreenshot("x11-main-window-detail.png");
    ASSERT_TRUE(xdotool({"key", "Escape"}).succeeded());
    // An empty optional means that no detail is open.
    EXPECT_TRUE(spinUntil([&] { return !content->statDetail().has_value(); }));

    ASSERT_TRUE(clickOn(content->sidebar()->button(AppTab::advisor)));
    EXPECT_TRUE(spinUntil([&] { return content->tab() == AppTab::advisor; }));
}

}  // namespace
}  // namespace vantle
