#pragma once

#include <QObject>
#include <QPoint>
#include <QVariantMap>

#include <memory>

class QMenu;

namespace vantle {

namespace platform {
class StatusItem;
}
class MenuBarRefreshPipeline;
class PopoverController;

// The program's status item and what its clicks do: a left click opens or
// closes the popover panel (or asks for the main window, by the user's
// choice), a right click pops up the status menu with the overlay, the main
// window, the launcher, the menu-bar layout and slot choices, and Quit.
// It owns the item, the popover panel and the item's refresh pipeline; the
// application's start-up renders the item and builds the pipeline. Main thread only.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    // Titles of the status menu that are not localised.
    static inline const QString kShowOverlayTitle = QStringLiteral("Show Game Overlay (⌥⇧O)");
    static inline const QString kHideOverlayTitle = QStringLiteral("Hide Game Overlay (⌥⇧O)");
    static inline const QString kOpenTitle = QStringLiteral("Open Vantle");
    static inline const QString kLaunchTitle = QStringLiteral("Launch App with FPS HUD…");
    static inline const QString kLayoutMenuTitle = QStringLiteral("Menu Bar Layout");
    static inline const QString kSlotsMenuTitle = QStringLiteral("Menu Bar Slots");
    static inline const QString kQuitTitle = QStringLiteral("Quit Vantle");
    static inline const QString kLaunchPrompt = QStringLiteral("Launch with FPS HUD");

    // Puts the item in the desktop's status area with its icon.
    explicit StatusItemController(QObject* parent = nullptr);
    ~StatusItemController() override;

    platform::StatusItem& statusItem() const { return *m_statusItem; }
    PopoverController& popover() const { return *m_popover; }
    MenuBarRefreshPipeline& pipeline() const { return *m_pipeline; }

    // The left click at `clickPoint`: hides a shown panel; otherwise shows it
    // at the item, or asks for the main window when that is the click's choice.
    void togglePopover(const QPoint& clickPoint);
    // The right click: the status menu, built afresh, at `clickPoint`.
    void showStatusMenu(const QPoint& clickPoint);
    std::unique_ptr<QMenu> buildStatusMenu();

    // The menu's actions.
    void toggleOverlay();
    void openMainWindowFromMenu();
    void launchWithHUD();
    // A raw value that names no layout (no slot) changes nothing.
    void setMenuBarLayout(const QString& rawValue);
    void toggleMenuBarSlot(const QString& rawValue);
    // Quits through the event loop, after the current event.
    static void quitApp();

Q_SIGNALS:
    // The main window should open with this user info ("tab" and friends; empty: as it is).
    void mainWindowRequested(const QVariantMap& userInfo);

private:
    std::unique_ptr<platform::StatusItem> m_statusItem;
    std::unique_ptr<PopoverController> m_popover;
    std::unique_ptr<MenuBarRefreshPipeline> m_pipeline;
};

}  // namespace vantle
