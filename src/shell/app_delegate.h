#pragma once

#include "platform/notification_center.h"

#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace vantle {

namespace platform {
class GlobalHotKey;
}
class StatusItemController;
class QuitKeyFilter;

// Owns what the shell keeps alive for the life of the process (the status item
// with its popover and refresh pipeline, the key monitors, the observers) and
// runs the launch and quit sequences. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kMonitorStartDelayMs = 600;
    static constexpr int kUpdateCheckDelayMs = 20000;

    AppDelegate();
    ~AppDelegate() override;

    // The launch sequence, once, with the event loop about to run.
    void applicationDidFinishLaunching();
    // The quit sequence, once (the application's aboutToQuit).
    void applicationWillTerminate();
    // Another launch of the program asked to be shown: the main window opens.
    void applicationShouldHandleReopen();

    static void quitApp();
    void handleGlobalHotKey();

    StatusItemController* statusItemController() const { return m_statusItem.get(); }
    bool hasGlobalHotKey() const;

private:
    void installQuitKeyMonitor();
    void openMainWindow(const QVariantMap& userInfo);

    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<platform::GlobalHotKey> m_hotkeyMonitor;
    std::unique_ptr<QuitKeyFilter> m_quitKeyMonitor;
    std::optional<platform::NotificationCenter::Token> m_modeObserver;
    QMetaObject::Connection m_powerModeObserver;
    bool m_terminated = false;
};

}  // namespace vantle
