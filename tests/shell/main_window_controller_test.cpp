// The main window: one window at a time, the re-posted request, release on
// close, and a frame kept across openings and launches.
#include "shell/main_window_controller.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "platform/window_frame_autosave.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "shell/app_tab.h"
#include "shell/content_view.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/vantle_motion.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/second_run.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::drainMainThread;

// Before, the window was 520 x 700 centred whatever the screen: its top at
// -50 on 800 x 600 and at -100 at scale 2 on 1600 x 1000.
TEST(MainWindowPlacement, FitsTheFreeAreaCentredInIt) {
    // The available area need not start at the origin: the first and last rows have a strip at the
    // top, which the expected frames must stay clear of.
    const struct {
        const char* what;
        QSize wanted;
        QRect available;
        QRect expected;
    } cases[] = {
        {"a large screen: centred", {520, 700}, QRect(0, 24, 1280, 776), QRect(380, 62, 520, 700)},
        {"800 x 600", {520, 700}, QRect(0, 0, 800, 600), QRect(140, 0, 520, 600)},
        {"scale 2 on 1600 x 1000", {520, 700}, QRect(0, 0, 800, 500), QRect(140, 0, 520, 500)},
        {"larger text on a narrow screen", {1040, 1400}, QRect(0, 30, 1000, 720), QRect(0, 30, 1000, 720)},
    };
    // The size is first cut to the free area and then centred in it. For the large screen x is
    // (1280 - 520) / 2 = 380 and y is 24 + (776 - 700) / 2 = 62. On 800 x 600 the height is cut to
    // 600, so y is 0 and x is 140.
    for (const auto& c : cases) EXPECT_EQ(MainWindowController::frameFor(c.wanted, c.available), c.expected) << c.what;
}

// A closed window is destroyed by a deferred delete, which needs its event delivered. Until then
// the old window and its content still exist.
void releaseClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The controller is shared and would carry an open window from one test to the next, so TearDown
// closes it and delivers the delete before the sandbox goes.
class MainWindow : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        // An open window wakes the shared monitors: their queues may still call
        // the system bus while the application object goes away.
        ASSERT_TRUE(test::processSystemBus().isRunning());
        // Without animations a check made straight after a change sees its final state. TearDown
        // turns them on again, as the switch is not tied to one controller.
        VantleMotion::setAnimationsEnabled(false);
        defaults().setBool(SettingsKeys::firstLaunchTipsSeen, true);
        // Listens to the same notification the content view follows, so posts shows exactly what
        // the controller sent on.
        platform::NotificationCenter::shared().addObserver(
            kOpenMainWindow, &context, [this](const platform::Notification& n) { posts.append(n); });
    }
    void TearDown() override {
        controller().close();
        releaseClosedWindows();
        VantleMotion::setAnimationsEnabled(true);
        DefaultsSandbox::TearDown();
    }
    static MainWindowController& controller() { return MainWindowController::shared(); }

    // As a member the bus is there before SetUp runs and stays until after TearDown has closed the
    // window.
    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session};
    QObject context;
    QList<platform::Notification> posts;
};

TEST_F(MainWindow, ASecondOpenReusesTheWindowAndOnlyForwardsTheNewTab) {
    // Created before the first show(), so that opening is the one signal expected further down.
    QSignalSpy opened(&controller(), &MainWindowController::openChanged);
    controller().show();
    ASSERT_TRUE(controller().isOpen());
    QWidget* window = controller().window();
    ContentView* content = controller().content();
    EXPECT_EQ(window->windowTitle(), "Vantle");
    EXPECT_EQ(window->size(), MainWindowController::kContentSize);
    EXPECT_EQ(window->minimumSize(), MainWindowController::kMinimumSize);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowType(), Qt::Window);  // a taskbar entry while open
    EXPECT_EQ(content->tabs(), appTabWindowTabs());
    EXPECT_EQ(content->contentLayout(), ContentLayout::window);
    drainMainThread();
    EXPECT_TRUE(posts.isEmpty());  // no user info: nothing re-posted

    // With a window already open the controller builds nothing and signals nothing. The user info
    // alone goes on, as a notification the existing view acts on.
    controller().show({{"tab", "Lab"}});
    EXPECT_EQ(controller().window(), window);
    EXPECT_EQ(controller().content(), content);
    EXPECT_EQ(opened.count(), 1);
    // The re-post is queued, and carries the controller as its sender.
    EXPECT_TRUE(posts.isEmpty());
    // The queued post is delivered here, and the content view hears it in the same pass, so the
    // tab can be checked right after it.
    drainMainThread();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].sender, &controller());
    EXPECT_EQ(posts[0].userInfo, (QVariantMap{{"tab", "Lab"}}));
    EXPECT_EQ(content->tab(), AppTab::lab);
}

TEST_F(MainWindow, ANewWindowReceivesTheRequestedTabThroughTheRepost) {
    controller().show({{"tab", "Settings"}, {"settingsSection", "alerts"}});
    // Still the starting tab: the request is not given to the view when it is built, but reaches
    // it with the queued post.
    EXPECT_EQ(controller().content()->tab(), AppTab::monitor);
    drainMainThread();
    EXPECT_EQ(controller().content()->tab(), AppTab::settings);
}

TEST_F(MainWindow, ClosingReleasesTheWindowAndTheNextOpenStartsAfreshOnMonitor) {
    QSignalSpy opened(&controller(), &MainWindowController::openChanged);
    controller().show({{"tab", "Chat"}});
    drainMainThread();
    // QPointers, because both objects are expected to be destroyed below and a plain pointer could
    // not show that.
    QPointer<QWidget> window = controller().window();
    QPointer<ContentView> content = controller().content();
    ASSERT_EQ(content->tab(), AppTab::chat);

    // Closes the widget itself, as a user would, and not through the controller. The controller
    // must let go of the window at once, although the widgets live until the deferred delete is
    // delivered.
    window->close();
    EXPECT_FALSE(controller().isOpen());
    EXPECT_EQ(controller().content(), nullptr);
    ASSERT_EQ(opened.count(), 2);
    // The second signal is the one for closing. The first, at index 0, came from opening the
    // window.
    EXPECT_EQ(opened[1][0].toBool(), false);
    releaseClosedWindows();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(content.isNull());

    controller().show();
    ASSERT_TRUE(controller().isOpen());
    // The tab is not remembered: the closed window was on Chat, and a new one begins on Monitor.
    EXPECT_EQ(controller().content()->tab(), AppTab::monitor);
}

// Not in the sandbox: the second run must find what the first one stored.
TEST(MainWindowFrame, IsKeptAcrossOpeningsAndLaunches) {
    VANTLE_RUN_IN_OWN_PROCESS();
    ASSERT_TRUE(test::processSystemBus().isRunning());
    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session};
    MainWindowController& controller = MainWindowController::shared();
    const QRect frame(140, 90, 610, 730);
    // This test runs twice. The second process stores nothing first, so the frame it finds can
    // only come from what the first one saved.
    if (test::isSecondRun()) {
        controller.show();
        EXPECT_EQ(controller.window()->geometry(), frame);
        controller.close();
        // Also keeps the second run from reaching the call at the end, which would start yet
        // another.
        return;
    }
    auto& defaults = platform::UserDefaults::shared();
    // Removes a frame left by an earlier run, which could otherwise make the checks pass without
    // anything being saved.
    defaults.remove(platform::WindowFrameAutosave::keyFor(SettingsKeys::mainWindowAutosaveName));
    defaults.setBool(SettingsKeys::firstLaunchTipsSeen, true);
    controller.show();
    controller.window()->setGeometry(frame);
    // Lets the move and resize events be handled before the window closes.
    drainMainThread();
    controller.close();
    // The old window is really gone before the next one opens, so its frame has to come from
    // storage.
    releaseClosedWindows();
    controller.show();
    EXPECT_EQ(controller.window()->geometry(), frame);
    controller.close();
    releaseClosedWindows();
    // A failed check in the second process shows up here only as an exit code other than 0.
    EXPECT_EQ(test::runSecondRun(), 0);
}

}  // namespace
}  // namespace vantle
