/*
 * Feeds key events to the quit filter, then takes one AppDelegate from launch to quit. The filter
 * test calls a static function with events it builds itself and never sends them. The launch test
 * works on shared stores, monitors and window controller that outlive the delegate, so its steps
 * depend on their order: launch, post the open request, terminate, close the window.
 */
#include "shell/app_delegate.h"

#include "lab/compile_farm_detector.h"
#include "lab/overnight_watch_store.h"
#include "lab/power_receipt_store.h"
#include "platform/notification_center.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "shell/app_tab.h"
#include "shell/content_view.h"
#include "shell/main_window_controller.h"
#include "shell/quit_key_filter.h"
#include "shell/status_item_controller.h"
#include "tools/stress_duel_service.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/private_bus.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(QuitKeyFilter, OnlyControlQQuits) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        QString text;
        bool quits;
    };
    // Scan code 24 quits with Key_Q and with Key_A alike, so the key's place counts as well as its
    // letter; with code 0 the letter must do. Shift or Alt spoils the match, the keypad flag does
    // not.
    const Case cases[] = {
        {Qt::Key_Q, Qt::ControlModifier, 24, "q", true},
        {Qt::Key_A, Qt::ControlModifier, 24, "a", true},  // the Q key on an AZERTY layout
        {Qt::Key_Q, Qt::ControlModifier, 0, "q", true},   // no hardware code known
        {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, 24, "Q", false},
        {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, 24, "q", false},
        {Qt::Key_Q, Qt::NoModifier, 24, "q", false},
        {Qt::Key_W, Qt::ControlModifier, 25, "w", false},
        {Qt::Key_Q, Qt::ControlModifier | Qt::KeypadModifier, 24, "q", true},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);
        EXPECT_EQ(QuitKeyFilter::isQuitRequest(event), c.quits) << c.text.toStdString() << " " << c.scanCode;
    }
}

class AppDelegateLaunch : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        // No daemon of this machine answers the monitors.
        ASSERT_TRUE(test::processSystemBus().isRunning());
        // A failed assertion above leaves SetUp before this call, and GoogleTest then skips the
        // test body.
        DefaultsSandbox::SetUp();
    }
};

TEST_F(AppDelegateLaunch, StartsItsPartsOpensTheWindowOnRequestAndStopsEverythingAtQuit) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.statusItemController(), nullptr);
    EXPECT_FALSE(MonitorActivity::isUIVisible());
    EXPECT_TRUE(PowerReceiptStore::shared().isStarted());
    EXPECT_TRUE(OvernightWatchStore::shared().isStarted());
    EXPECT_TRUE(CompileFarmDetector::shared().isStarted());
    // The three stores must be started when the launch call returns; the CPU monitor is given time
    // with the event loop turning.
    ASSERT_TRUE(test::spinUntil([] { return CPUMonitor::shared().isRunning(); }));

    // A request carrying a sender is the window's own re-post: it opens nothing.
    QObject sender;
    platform::NotificationCenter::shared().post(kOpenMainWindow, &sender, {{kOpenMainWindowTabKey, "Settings"}});
    EXPECT_FALSE(MainWindowController::shared().isOpen());
    // Same name and tab as the post above, only without a sender, so the sender alone explains the
    // different outcome. Nothing spins before the check: the window must open within the post.
    platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{kOpenMainWindowTabKey, "Settings"}});
    ASSERT_TRUE(MainWindowController::shared().isOpen());
    EXPECT_TRUE(test::spinUntil([] { return MonitorActivity::isUIVisible(); })) << "an open window is visible UI";

    // The checks follow without a wait, so stopping has to be complete when this call returns.
    delegate.applicationWillTerminate();
    EXPECT_FALSE(CPUMonitor::shared().isRunning());
    EXPECT_FALSE(CompileFarmDetector::shared().isStarted());
    EXPECT_EQ(StressDuelService::shared().statusText(), "Idle");
    // The controller is shared, so a window left open here would outlast the delegate and reach
    // later tests.
    MainWindowController::shared().close();
    delegate.applicationWillTerminate();  // once only
}

}  // namespace
}  // namespace vantle
