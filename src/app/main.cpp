#include "battery/battery_monitor.h"
#include "platform/global_hot_key.h"
#include "platform/notification_center.h"
#include "platform/termination_signals.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "shell/menu_bar_config.h"
#include "shell/menu_bar_refresh_pipeline.h"
#include "shell/overlay_window_controller.h"
#include "shell/popover_controller.h"
#include "shell/status_item_controller.h"

#include <QApplication>
#include <QTimer>

using namespace vantle;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantle");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::quitOnTerminationSignals();
    platform::UserDefaults::shared();

    // The status item with its live text; the popover, the status menu and the overlay hang off it.
    StatusItemController statusItem;
    MenuBarRefreshPipeline& pipeline = statusItem.pipeline();
    pipeline.refreshStatusItem();
    pipeline.rebuildRefreshPipeline();
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &pipeline, [&pipeline](const auto&) {
        pipeline.rebuildRefreshPipeline();
        pipeline.refreshStatusItem();
    });
    platform::GlobalHotKey overlayKey(0x6f, platform::GlobalHotKey::Alt | platform::GlobalHotKey::Shift);  // Alt-Shift-O
    QObject::connect(&overlayKey, &platform::GlobalHotKey::activated, [] { OverlayWindowController::shared().toggle(); });

    CPUMonitor& cpu = CPUMonitor::shared();
    BatteryMonitor& battery = BatteryMonitor::shared();
    QTimer::singleShot(600, &cpu, [&cpu, &battery] {
        cpu.start();
        battery.start();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &cpu, [&] {
        pipeline.cancelSubscriptions();
        // Closed first: hiding the popover switches the monitors to their hidden pace.
        statusItem.popover().closePopover();
        cpu.stop();
        battery.stop();
        OverlayWindowController::shared().hide();
    });
    return QApplication::exec();
}
