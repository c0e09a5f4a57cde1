// The root content view in its two hosts, over fixture monitors: sidebar,
// footer, tab content, detail popup and sheet, dimming, the open-main-window
// request and the first-launch tips. Screenshots go to tests/artifacts.
#include "shell/content_view.h"

#include "advisor/system_advisor_model.h"
#include "advisor_ui/system_advisor_view.h"
#include "battery/low_battery_automation.h"
#include "monitor_ui/legacy_monitor_column.h"
#include "monitor_ui/monitor_tab_content.h"
#include "monitor_ui/stat_detail_popup.h"
#include "monitor_ui/usage_bar_row.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "settings_ui/settings_view.h"
#include "shell/app_tab_sidebar.h"
#include "shell/first_launch_tips.h"
#include "shell/first_launch_tips_sheet.h"
#include "ui_kit/plain_text_button.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fixture_monitors.h"
#include "support/own_process.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantle {
namespace {

using test::drainMainThread;

// The fixture keeps one ContentView at a time in view. A test calls show() first, then drives the
// returned view through its sidebar, footer or overlays, or reaches the monitor widgets through
// column(). The first-launch tips are marked as seen in advance, so a test about the tips has to
// remove that key before it builds a view.
class RootView : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        // The tests change objects reached through shared(), such as the appearance store and the
        // battery automation, which last as long as the process and not just one test.
        VANTLE_RUN_IN_OWN_PROCESS();
        FixtureMonitorsTest::SetUp();
        // Most tests are about what follows the tips.
        defaults().setBool(SettingsKeys::firstLaunchTipsSeen, true);
    }
    void TearDown() override {
        // The view was built over fixture->monitors(), so it is destroyed before the base TearDown
        // runs.
        view.reset();
        FixtureMonitorsTest::TearDown();
    }

    // The layout decides both the tab list and the size, so the two hosts cannot be mixed up. The
    // returned reference is good until the next show() or view.reset().
    ContentView& show(ContentLayout layout) {
        const bool popover = layout == ContentLayout::popover;
        // On a second call the new view is fully built before the assignment destroys the old one,
        // so for a moment both exist and both can hear notifications.
        view = std::make_unique<ContentView>(popover ? appTabPopoverTabs() : appTabWindowTabs(), layout,
                                             fixture->monitors());
        view->resize(popover ? QSize(360, 580) : QSize(520, 700));
        view->show();
        // Work queued by showing the view runs here, so the tests start from a settled view.
        drainMainThread();
        return *view;
    }
    // The cast is unchecked: call this only after show() and while the Monitor tab is selected. On
    // another tab tabContent() is a different class.
    LegacyMonitorColumn& column() { return *static_cast<MonitorTabContent*>(view->tabContent())->legacyColumn(); }

    std::unique_ptr<ContentView> view;
};

TEST_F(RootView, PopoverShowsTheSymbolStripTheMonitorTabAndAFooterThatOpensTheWindowOnMonitor) {
    ContentView& v = show(ContentLayout::popover);
    ASSERT_NE(v.sidebar(), nullptr);
    EXPECT_TRUE(v.sidebar()->isCompact());
    EXPECT_EQ(v.tab(), AppTab::monitor);
    EXPECT_NE(qobject_cast<MonitorTabContent*>(v.tabContent()), nullptr);
    ASSERT_NE(v.footerButton(), nullptr);
    test::saveWidgetArtifact(&v, "panel-popover-monitor.png");

    QList<platform::Notification> requests;
    // Declared after requests, so it is destroyed first. The observer registered with it writes
    // into requests by reference.
    QObject context;
    platform::NotificationCenter::shared().addObserver(kOpenMainWindow, &context,
                                                       [&](const platform::Notification& n) { requests.append(n); });
    // Moving to Chat first separates the two facts checked below: the footer asks for Monitor
    // whatever tab the popover is on, and the popover itself stays on Chat.
    v.sidebar()->button(AppTab::chat)->click();
    EXPECT_EQ(v.tab(), AppTab::chat);
    static_cast<QAbstractButton*>(v.footerButton())->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].sender, nullptr);
    EXPECT_EQ(requests[0].userInfo, (QVariantMap{{"tab", "Monitor"}}));
    // The popover never follows the request itself.
    EXPECT_EQ(v.tab(), AppTab::chat);
}

TEST_F(RootView, WindowShowsTitlesNoFooterAndEveryTabsPage) {
    ContentView& v = show(ContentLayout::window);
    ASSERT_NE(v.sidebar(), nullptr);
    EXPECT_FALSE(v.sidebar()->isCompact());
    EXPECT_EQ(v.footerButton(), nullptr);
    test::saveWidgetArtifact(&v, "main-window-monitor.png");

    // A QPointer turns null when its widget is destroyed, which is how the test can tell a deleted
    // page from a hidden one.
    QPointer<QWidget> monitorTab = v.tabContent();
    v.sidebar()->button(AppTab::settings)->click();
    // An object given to deleteLater() goes only when its DeferredDelete event is delivered. This
    // delivers those events now, as no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.tab(), AppTab::settings);
    EXPECT_EQ(qobject_cast<MonitorTabContent*>(v.tabContent()), nullptr);
    EXPECT_TRUE(monitorTab.isNull());  // only the selected tab's view exists
    test::saveWidgetArtifact(&v, "main-window-settings-placeholder.png");
    v.sidebar()->button(AppTab::monitor)->click();
    EXPECT_NE(qobject_cast<MonitorTabContent*>(v.tabContent()), nullptr);

    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::dark);
    test::saveWidgetArtifact(&v, "main-window-monitor-dark.png");
    // The appearance store is shared, so the mode is put back once the dark picture is taken.
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::system);
}

TEST_F(RootView, WithFewerThanTwoTabsThereIsNoSidebar) {
    // Built directly because show() passes a host's whole tab list. With a single tab there is
    // nothing to choose, so sidebar() is null while the tab's page is still built.
    ContentView single({AppTab::monitor}, ContentLayout::window, fixture->monitors());
    EXPECT_EQ(single.sidebar(), nullptr);
    EXPECT_NE(qobject_cast<MonitorTabContent*>(single.tabContent()), nullptr);
}

TEST_F(RootView, InThePopoverADetailOpensInPlaceAndClosesByTappingBesideItOrItsClose) {
    ContentView& v = show(ContentLayout::popover);
    // The index picks the reading: cell 2 opens temperature, and cell 3, used further down, opens
    // cores.
    column().statCell(2)->click();
    ASSERT_EQ(v.statDetail(), StatDetailKind::temperature);
    ASSERT_NE(v.detailOverlay(), nullptr);
    // The overlay needs its layout pass before its height and the popup's width mean anything.
    drainMainThread();
    // It covers the main area only: the footer stays clear.
    EXPECT_LE(v.detailOverlay()->height(), v.height() - v.footerButton()->height());
    auto* popup = qobject_cast<StatDetailPopup*>(v.detailOverlay()->content());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind(), StatDetailKind::temperature);
    EXPECT_LE(popup->width(), 400);
    test::saveWidgetArtifact(&v, "panel-popover-detail.png");

    // The point (2, 2) is in the overlay's top left corner, beside the popup, so the click lands
    // on the overlay itself.
    QTest::mouseClick(v.detailOverlay(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(v.statDetail(), std::nullopt);
    // The selected detail is cleared within the click, but the overlay widget is only checked
    // after queued work has run.
    drainMainThread();
    EXPECT_EQ(v.detailOverlay(), nullptr);

    // A second detail of another kind shows that the first dismissal left the view able to open
    // one again. This time the popup's own button closes it.
    column().statCell(3)->click();
    ASSERT_EQ(v.statDetail(), StatDetailKind::cores);
    auto* cores = qobject_cast<StatDetailPopup*>(v.detailOverlay()->content());
    ASSERT_NE(cores, nullptr);
    cores->closeButton()->click();
    EXPECT_EQ(v.statDetail(), std::nullopt);
}

TEST_F(RootView, InTheWindowADetailIsASheetThatOnlyItsCloseOrEscapeDismiss) {
    ContentView& v = show(ContentLayout::window);
    column().memoryBar()->click();
    ASSERT_EQ(v.statDetail(), StatDetailKind::memory);
    ASSERT_NE(v.detailOverlay(), nullptr);
    drainMainThread();
    EXPECT_EQ(v.detailOverlay()->size(), v.size());  // over the whole window
    test::saveWidgetArtifact(&v, "main-window-detail-sheet.png");

    // The same click that closes the popover's detail. Here the sheet has to stay, so the memory
    // detail is still selected afterwards.
    QTest::mouseClick(v.detailOverlay(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(v.statDetail(), StatDetailKind::memory);
    // Escape is sent to the overlay, and the selection is cleared before any queued work runs.
    QTest::keyClick(v.detailOverlay(), Qt::Key_Escape);
    EXPECT_EQ(v.statDetail(), std::nullopt);
    // The same reading opens it again.
    column().memoryBar()->click();
    EXPECT_EQ(v.statDetail(), StatDetailKind::memory);
}

TEST_F(RootView, TheLowBatteryDimmingDrawsEverythingAtReducedOpacity) {
    ContentView& v = show(ContentLayout::popover);
    LowBatteryAutomation& automation = LowBatteryAutomation::shared();
    // Turned off before the low reading below, as this test is about the dimming alone.
    automation.setNotifyEnabled(false);
    // Undimmed content carries no effect, so small repaints stay small.
    EXPECT_EQ(v.findChild<QGraphicsOpacityEffect*>(), nullptr);

    // 12 percent with no charger reported is low enough to dim. The later reading keeps the 12
    // percent and adds only isCharging and isOnAC, so the return to full opacity comes from the
    // power source and not from a higher level.
    automation.evaluate({.isPresent = true, .levelPercent = 12, .levelKnown = true}, 1e9);
    drainMainThread();
    ASSERT_TRUE(automation.isLowPowerDim());
    EXPECT_DOUBLE_EQ(v.targetOpacity(), ContentView::kDimmedOpacity);
    auto* effect = v.findChild<QGraphicsOpacityEffect*>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isEnabled());
    // The literal pins the value itself. The comparison with kDimmedOpacity above would still pass
    // if the constant were changed.
    EXPECT_NEAR(effect->opacity(), 0.72, 1e-9);
    test::saveWidgetArtifact(&v, "panel-popover-dimmed.png");

    automation.evaluate({.isPresent = true, .levelPercent = 12, .isCharging = true, .isOnAC = true, .levelKnown = true},
                        1e9 + 60);
    drainMainThread();
    EXPECT_DOUBLE_EQ(v.targetOpacity(), 1.0);
    // findChild() finds a disabled effect too, so this holds only if the effect is removed and not
    // merely switched off.
    EXPECT_EQ(v.findChild<QGraphicsOpacityEffect*>(), nullptr);
}

// Both hosts exist at once and hear the same posts, so each request is checked against the two of
// them together.
TEST_F(RootView, TheWindowSelectsTheRequestedTabAndThePopoverNever) {
    ContentView& window = show(ContentLayout::window);
    ContentView popover(appTabPopoverTabs(), ContentLayout::popover, fixture->monitors());
    // windowTab is the tab expected after the request, which for a request that is ignored is the
    // tab left by the one before.
    struct Request {
        QVariantMap userInfo;
        AppTab windowTab;
    };
    // The order matters. The window starts on Monitor, the first request moves it to Lab, and the
    // next three must leave it there: a wrong letter case, a number and a missing tab key. Putting
    // the Monitor request earlier would change what those rows expect.
    const Request requests[] = {
        {{{"tab", "Lab"}}, AppTab::lab},
        {{{"tab", "lab"}}, AppTab::lab},  // no such raw value: the tab stays
        {{{"tab", 3}}, AppTab::lab},      // not a string
        {{{"chatSection", "api"}}, AppTab::lab},
        {{{"tab", "Settings"}, {"settingsSection", "alerts"}}, AppTab::settings},
        {{{"tab", "Monitor"}}, AppTab::monitor},
    };
    for (const Request& r : requests) {
        // Observers are called within post(), so the tabs can be compared at once without draining
        // the event loop.
        platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, r.userInfo);
        EXPECT_EQ(window.tab(), r.windowTab) << r.userInfo.value("tab").toString().toStdString();
        EXPECT_EQ(popover.tab(), AppTab::monitor);
    }
}

// The Settings view hears a request that reaches it; one that switches to
// Settings first is kept for the view it builds.
TEST_F(RootView, ARequestThatSwitchesToSettingsKeepsItsPage) {
    ContentView& window = show(ContentLayout::window);
    // Each call names the Settings tab together with a page, so whether the page is kept depends
    // only on which tab the window is on at that moment.
    const auto request = [](const QString& section) {
        platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr,
                                                    {{"tab", "Settings"}, {"settingsSection", section}});
    };
    request("alerts");
    EXPECT_EQ(window.tab(), AppTab::settings);
    // The window was on Monitor when the request came, so no Settings view existed to hear it. The
    // page name is held here and handed to the view built by the switch.
    EXPECT_EQ(window.pendingSettingsSection(), "alerts");
    auto* settings = qobject_cast<SettingsView*>(window.tabContent());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->section(), SettingsSection::alerts) << "the view opens on the kept page";
    // Settings is already selected, so the window has no view to build and leaves the kept value
    // at "alerts". Only the page shown moves on to general.
    request("general");  // the page shown hears this one itself
    EXPECT_EQ(window.pendingSettingsSection(), "alerts");
    EXPECT_EQ(settings->section(), SettingsSection::general);
    // Leaving Settings drops the kept page. Otherwise a later plain click on Settings would open
    // on "alerts" again.
    window.setTab(AppTab::monitor);
    EXPECT_EQ(window.pendingSettingsSection(), std::nullopt);
    window.sidebar()->button(AppTab::settings)->click();
    EXPECT_EQ(window.pendingSettingsSection(), std::nullopt) << "a click names no page";
    // Moves away from Settings first, so that the next request really switches tabs. Its section
    // is the number 3 and not a string: the tab is still followed, but no page is kept.
    platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{"tab", "Advisor"}});
    platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr,
                                                {{"tab", "Settings"}, {"settingsSection", 3}});
    EXPECT_EQ(window.tab(), AppTab::settings);
    EXPECT_EQ(window.pendingSettingsSection(), std::nullopt);
}

TEST_F(RootView, TheAdvisorTabShowsItsViewAndItsWarningsMarkTheSidebar) {
    SystemAdvisorModel& advisor = SystemAdvisorModel::shared();
    // An empty snapshot gives the shared model a state without warnings before the first sidebar
    // is built.
    advisor.evaluate(SystemSnapshot{}, SystemAdvisorModel::Clock::now());
    for (const ContentLayout layout : {ContentLayout::popover, ContentLayout::window}) {
        ContentView& v = show(layout);
        EXPECT_FALSE(v.sidebar()->advisorHasWarnings());
        v.sidebar()->button(AppTab::advisor)->click();
        auto* page = qobject_cast<SystemAdvisorView*>(v.tabContent());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isCompact());
        ASSERT_FALSE(page->bubbles().isEmpty()) << "greeted when shown";

        SystemSnapshot busy;
        busy.cpu.totalUsage = 100;  // a warning without a banner
        // The views are not told directly: the sidebar mark and the page's warning dot both follow
        // from the shared model, within this call.
        advisor.evaluate(busy, SystemAdvisorModel::Clock::now());
        EXPECT_TRUE(v.sidebar()->advisorHasWarnings());
        EXPECT_TRUE(page->warningDot()->isVisibleTo(page));
        const QString name = layout == ContentLayout::popover ? "panel-popover-advisor" : "main-window-advisor";
        for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
            DisplayPreferencesStore::shared().setAppearanceMode(mode);
            // Each layout is saved once per mode under its own name. An empty result counts as a
            // failure, so a picture that could not be saved is noticed.
            EXPECT_FALSE(test::saveWidgetArtifact(&v, name + "-" + rawValue(mode) + ".png").isEmpty());
        }
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::system);
        // Back to no warnings, which checks that the mark goes away and gives the next layout the
        // clean start its first expectation needs.
        advisor.evaluate(SystemSnapshot{}, SystemAdvisorModel::Clock::now());
        EXPECT_FALSE(v.sidebar()->advisorHasWarnings());
        // Destroyed here so that the two hosts never overlap, and so that no view is left when the
        // model is stopped after the loop.
        view.reset();
    }
    // The model is shared and outlives the views, so it is stopped by hand before the fixture
    // goes.
    advisor.stopMonitoring();
}

TEST_F(RootView, TheFirstLaunchTipsShowOnceAndTheirDismissalSeedsTheMenuBar) {
    // Undoes what SetUp stored. It has to come before show(), as the tips are expected as soon as
    // the view is up.
    defaults().remove(SettingsKeys::firstLaunchTipsSeen);
    ContentView& v = show(ContentLayout::window);
    ASSERT_TRUE(v.showsFirstLaunchTips());
    ASSERT_NE(v.tipsOverlay(), nullptr);
    drainMainThread();
    test::saveWidgetArtifact(&v, "main-window-first-launch-tips.png");

    auto* sheet = qobject_cast<FirstLaunchTipsSheet*>(v.tipsOverlay()->content());
    ASSERT_NE(sheet, nullptr);
    // Minimal differs from the laptop preset the sheet seeds when shown, so finding "minimal"
    // stored below proves that the confirmed choice was applied.
    sheet->presetButton(MenuBarPreset::minimal)->click();
    sheet->confirmButton()->click();
    drainMainThread();
    EXPECT_FALSE(v.showsFirstLaunchTips());
    EXPECT_EQ(v.tipsOverlay(), nullptr);
    EXPECT_TRUE(FirstLaunchTips::wereSeen());
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLastPreset), "minimal");

    // A second view in the other host reads the same stored flag, so dismissing the tips in the
    // window also settles them for the popover.
    ContentView later(appTabPopoverTabs(), ContentLayout::popover, fixture->monitors());
    later.show();
    EXPECT_FALSE(later.showsFirstLaunchTips());
    EXPECT_EQ(later.tipsOverlay(), nullptr);
}

TEST_F(RootView, ClosingTheTipsAnyWaySeedsBeforeRecordingThem) {
    defaults().remove(SettingsKeys::firstLaunchTipsSeen);
    ContentView& v = show(ContentLayout::popover);
    test::saveWidgetArtifact(&v, "panel-popover-first-launch-tips.png");
    // The sheet covers everything, the footer included.
    ASSERT_NE(v.tipsOverlay(), nullptr);
    // The full size of the view, unlike the popover's detail overlay, which leaves the footer
    // free.
    EXPECT_EQ(v.tipsOverlay()->size(), v.size());
    defaults().remove(SettingsKeys::menuBarSlots);  // as if the sheet had never come into view
    // Closes the tips through the view and not the sheet's button, so no preset is confirmed. The
    // laptop slots must still be written, and the tips recorded as seen.
    v.setShowFirstLaunchTips(false);
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), QStringList({"cpu", "temp", "battery"}));
    EXPECT_TRUE(FirstLaunchTips::wereSeen());
}

}  // namespace
}  // namespace vantle
