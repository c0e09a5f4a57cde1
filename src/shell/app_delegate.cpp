/*
 * Runs the launch and quit sequences and routes requests for the main window. Launch applies the
 * look, then sets up the status item, the observers and the hot key, and leaves later work to
 * timers bound to this object, so they cannot fire after it is gone. Requests from the status item
 * and from plain notifications meet in openMainWindow(), which hides the popover before showing
 * the window. Quit cuts the observers first, then stops the monitors, and closes the panel and
 * overlay last; it takes effect once, however often it is called.
 */
#include "shell/app_delegate.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "lab/compile_farm_detector.h"
#include "lab/cooling_confession_store.h"
#include "lab/lab_status_writer.h"
#include "lab_ui/lab_desktop_widget_controller.h"
#include "lab/meeting_cloak.h"
#include "lab/overnight_watch_store.h"
#include "lab/polite_peer.h"
#include "lab/power_receipt_store.h"
#include "lab/soc_budget_store.h"
#include "lab/thermal_forecast_store.h"
#include "platform/global_hot_key.h"
#include "platform/status_item.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/sensors_monitor.h"
#include "settings/app_appearance_mode.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "shell/app_tab.h"
#include "shell/content_view.h"
#include "shell/first_launch_tips.h"
#include "shell/kelvas_easter_egg.h"
#include "shell/main_window_controller.h"
#include "shell/menu_bar_refresh_pipeline.h"
#include "shell/monitor_activity_gate.h"
#include "shell/overlay_window_controller.h"
#include "shell/popover_controller.h"
#include "shell/quit_key_filter.h"
#include "shell/status_item_controller.h"
#include "shell/ui_visibility.h"
#include "tools/stress_duel_service.h"
#include "tools/stress_tester.h"
#include "ui_kit/application_style.h"
#include "updater/update_checker.h"
#include "updater_ui/update_alert_presenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vantle {

namespace {
constexpr std::uint32_t kKeysymO = 0x6f;
}

// Defined here and not in the header, because the unique_ptr members need the complete types that
// the header only declares.
AppDelegate::AppDelegate() = default;

// Runs the quit sequence for a delegate destroyed without one; after a normal quit m_terminated
// turns the call into nothing.
AppDelegate::~AppDelegate() { applicationWillTerminate(); }

// The object can exist without holding the key, so its existence alone is not enough.
bool AppDelegate::hasGlobalHotKey() const { return m_hotkeyMonitor && m_hotkeyMonitor->isActive(); }

void AppDelegate::quitApp() {
    // After the current event, never from inside it.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}

// Can be called again: the old filter is taken off before it is replaced, so one filter is
// installed at a time and a key press is not handled twice.
void AppDelegate::installQuitKeyMonitor() {
    if (m_quitKeyMonitor) QCoreApplication::instance()->removeEventFilter(m_quitKeyMonitor.get());
    m_quitKeyMonitor = std::make_unique<QuitKeyFilter>([] { quitApp(); });
    QCoreApplication::instance()->installEventFilter(m_quitKeyMonitor.get());
}

void AppDelegate::handleGlobalHotKey() { OverlayWindowController::shared().toggle(); }

void AppDelegate::openMainWindow(const QVariantMap& userInfo) {
    // There is no status item until launch has created it, nor in a delegate that never launched.
    if (m_statusItem) m_statusItem->popover().hidePopover();
    MainWindowController::shared().show(userInfo);
}

void AppDelegate::applicationShouldHandleReopen() { MainWindowController::shared().show(); }

void AppDelegate::applicationDidFinishLaunching() {
    FirstLaunchTips::applyLegacyUIStyleDefault();
    ApplicationStyle::install();
    apply(DisplayPreferencesStore::shared().appearanceMode());
    installQuitKeyMonitor();
    MonitorActivity::setUIVisible(false);
    MonitorActivity::followSamplingTriggers();
    DeveloperModeStore::shared().log(QStringLiteral("launch %1 channel=%2 logging=%3")
                                         .arg(BuildChannel::appVersion(), BuildChannel::current(),
                                              DeveloperModeStore::shared().verboseLogging() ? "true" : "false"),
                                     QStringLiteral("lifecycle"));

    // Becomes null when the delegate is destroyed. The callbacks below capture it instead of
    // `this` and test it before they touch any member.
    QPointer<AppDelegate> weak(this);
    // Returns at once; the two monitors start 600 ms later from the event loop.
    QTimer::singleShot(kMonitorStartDelayMs, this, [] {
        CPUMonitor::shared().start();
        BatteryMonitor::shared().start();
    });

    // Tied to the same test that decides whether the Lab tab is offered.
    if (BuildChannel::isPrerelease()) {
        CompileFarmDetector::shared().start();
        PowerReceiptStore::shared().start();
        LabStatusWriter::shared().start();
        MeetingCloak::shared().start();
        PolitePeer::shared().start();
        SOCBudgetStore::shared().start();
        CoolingConfessionStore::shared().start();
        ThermalForecastStore::shared().start();
        OvernightWatchStore::shared().start();
    }

    m_statusItem = std::make_unique<StatusItemController>();
    connect(m_statusItem.get(), &StatusItemController::mainWindowRequested, this, &AppDelegate::openMainWindow);
    MenuBarRefreshPipeline& pipeline = m_statusItem->pipeline();
    // The first refresh draws the item right away, before the subscriptions set up next have
    // anything to deliver.
    pipeline.refreshStatusItem();
    pipeline.rebuildRefreshPipeline();

    // The token is kept because the quit sequence needs it to remove the observer.
    m_modeObserver = platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, this, [weak](const auto&) {
        if (!weak || !weak->m_statusItem) return;
        // Sampling is brought in line with the new mode first, then the pipeline is rebuilt, and
        // the item is redrawn last so that it shows the outcome of both.
        MonitorActivity::reconcileBackgroundSampling();
        weak->m_statusItem->pipeline().rebuildRefreshPipeline();
        weak->m_statusItem->pipeline().refreshStatusItem();
    });
    CPUMonitor& cpu = CPUMonitor::shared();
    // The flag joins the CPU snapshot for the views that show it; the status
    // item shows nothing of it, so the refresh pipeline renders nothing for it alone.
    m_powerModeObserver = connect(&cpu.lowPowerModeReader(), &platform::LowPowerModeReader::changed, this,
                                  [&cpu] { cpu.publishLowPowerMode(cpu.lowPowerModeReader().isEnabled()); });

    // Alt+Shift+O toggles the overlay window. Whether the key was really obtained is what
    // hasGlobalHotKey() reports.
    m_hotkeyMonitor = std::make_unique<platform::GlobalHotKey>(
        kKeysymO, platform::GlobalHotKey::Alt | platform::GlobalHotKey::Shift);
    connect(m_hotkeyMonitor.get(), &platform::GlobalHotKey::activated, this, &AppDelegate::handleGlobalHotKey);

    KElvasEasterEgg::listen(this);
    // A request with a sender is the window's own re-post; only plain requests open it.
    platform::NotificationCenter::shared().addObserver(kOpenMainWindow, this, [weak](const platform::Notification& n) {
        if (weak && n.sender == nullptr) weak->openMainWindow(n.userInfo);
    });
    connect(&MainWindowController::shared(), &MainWindowController::openChanged, this,
            [](bool open) { UIVisibility::shared().setMainWindowOpen(open); });
    // Benchmarks and screenshots take the program with its panel open from
    // the start, on the tab named ("Lab"), else on Monitor.
    if (qEnvironmentVariableIsSet("VANTLE_OPEN_PANEL")) {
        // A value that names no tab, such as "1", still opens the panel: `tab` stays empty and the
        // panel keeps the tab it has.
        const std::optional<AppTab> tab = appTabFromRawValue(qEnvironmentVariable("VANTLE_OPEN_PANEL"));
        // A delay of zero puts this on the event loop's next turn, after the launch sequence has
        // finished.
        QTimer::singleShot(0, this, [weak, tab] {
            if (!weak || !weak->m_statusItem) return;
            PopoverController& popover = weak->m_statusItem->popover();
            // The panel has to exist before its content can be asked for, and the tab is set
            // before the panel is shown, so the first frame is already on it.
            popover.ensurePanel();
            auto* content = qobject_cast<ContentView*>(popover.popoverHosting());
            // A valid tab may still be missing from the popover: Settings is never among its tabs,
            // and Lab only in prerelease builds.
            if (tab && content && content->tabs().contains(*tab)) content->setTab(*tab);
            popover.showPopover(weak->m_statusItem->statusItem().buttonRect(), QPoint());
        });
    }

    // Screenshots and checks of a settings page start the program on it.
    if (const QString page = qEnvironmentVariable("VANTLE_OPEN_SETTINGS"); !page.isEmpty()) {
        // Posts the ordinary open request. The null sender lets it through the observer above, so
        // it takes the same path as any other request.
        QTimer::singleShot(0, this, [page] {
            platform::NotificationCenter::shared().post(
                kOpenMainWindow, nullptr,
                {{kOpenMainWindowTabKey, rawValue(AppTab::settings)}, {kOpenMainWindowSettingsSectionKey, page}});
        });
    }
    // Checks of a tab over prepared folders start the program on it ("Cleaner").
    if (const QString tab = qEnvironmentVariable("VANTLE_OPEN_TAB"); !tab.isEmpty()) {
        // The name is passed on as it stands; it is not checked against the tabs here.
        QTimer::singleShot(0, this, [tab] {
            platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{kOpenMainWindowTabKey, tab}});
        });
    }

    // Screenshots and checks of the desktop widget start the program with it shown.
    if (qEnvironmentVariableIsSet("VANTLE_SHOW_DESKTOP_WIDGET")) {
        QTimer::singleShot(0, this, [] { LabDesktopWidgetController::shared().show(); });
    }

    // The updater's alerts and panel live as long as the application object.
    if (!UpdateChecker::presenter())
        UpdateChecker::setPresenter(new UpdateAlertPresenter(QCoreApplication::instance()));
    // Fires 20 seconds after launch, when the presenter set just above is in place to show the
    // answer.
    QTimer::singleShot(kUpdateCheckDelayMs, this, [] { UpdateChecker::checkOnLaunch(); });
}

void AppDelegate::applicationWillTerminate() {
    if (m_terminated) return;
    // Set before any of the work, so a call that arrives while the sequence is running returns at
    // once.
    m_terminated = true;
    DeveloperModeStore::shared().log(QStringLiteral("quit %1").arg(BuildChannel::appVersion()),
                                     QStringLiteral("lifecycle"));

    // Observers go before the monitors, so a change reported during the shutdown cannot rebuild
    // the pipeline or set sampling going again. The tests on the members let the sequence run on a
    // delegate that never launched.
    if (m_modeObserver) platform::NotificationCenter::shared().removeObserver(*m_modeObserver);
    disconnect(m_powerModeObserver);
    if (m_hotkeyMonitor) m_hotkeyMonitor->release();
    if (m_quitKeyMonitor) QCoreApplication::instance()->removeEventFilter(m_quitKeyMonitor.get());
    if (m_statusItem) {
        m_statusItem->popover().removeClickAwayMonitor();
        // Cut before the monitors stop, so the status item is not redrawn from their last changes.
        m_statusItem->pipeline().cancelSubscriptions();
    }

    CPUMonitor::shared().stop();
    BatteryMonitor::shared().stop();
    // Launch does not start this monitor or the next three itself; they are stopped here whether
    // or not something has set them running.
    NetworkMonitor::shared().stop();
    GPUMonitor::shared().stop();
    DiskActivityMonitor::shared().stop();
    SensorsMonitor::shared().stop();
    StressTester::shared().stop();
    CompileFarmDetector::shared().stop();
    StressDuelService::shared().reset();

    if (m_statusItem) m_statusItem->popover().closePopover();
    OverlayWindowController::shared().hide();
}

}  // namespace vantle
