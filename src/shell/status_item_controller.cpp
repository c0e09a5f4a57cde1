/*
 * Turns clicks on the status item into the popover, a request for the main window, or the status
 * menu. A left click goes through the easter egg's counter to togglePopover; a right click builds
 * a fresh menu whose actions call back into this controller. Layout and slot choices travel as raw
 * values, are written to MenuBarConfig and then make the pipeline refresh the item. The main
 * window is not opened here: mainWindowRequested carries the request to whoever is connected.
 */
#include "shell/status_item_controller.h"

#include "platform/desktop_entry.h"
#include "platform/status_item.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/menubar_click_behavior.h"
#include "settings/ui_customization_store.h"
#include "shell/app_launcher.h"
#include "shell/app_tab.h"
#include "shell/kelvas_easter_egg.h"
#include "shell/menu_bar_icon_manager.h"
#include "shell/menu_bar_refresh_pipeline.h"
#include "shell/overlay_window_controller.h"
#include "shell/popover_controller.h"

#include <QCoreApplication>
#include <QHash>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>

namespace vantle {

// The pipeline keeps working with a raw pointer to the item, so m_statusItem must be declared
// before m_pipeline: it is then built first and destroyed last.
StatusItemController::StatusItemController(QObject* parent)
    : QObject(parent),
      m_statusItem(std::make_unique<platform::StatusItem>()),
      m_popover(std::make_unique<PopoverController>()),
      m_pipeline(std::make_unique<MenuBarRefreshPipeline>(m_statusItem.get())) {
    connect(m_statusItem.get(), &platform::StatusItem::leftClicked, this, [this](const QPoint& clickPoint) {
        // The third quick click reveals the hidden alert and does nothing else.
        if (!KElvasEasterEgg::registerStatusItemClick()) togglePopover(clickPoint);
    });
    connect(m_statusItem.get(), &platform::StatusItem::rightClicked, this, &StatusItemController::showStatusMenu);
    // A shown panel hangs from the item's old place, which is gone.
    // The place an open popover hung from goes with the old way of showing the
    // item; the first choice, made while nothing was shown, takes none away.
    connect(m_statusItem.get(), &platform::StatusItem::backendChanged, this,
            [this, shown = m_statusItem->backend()](platform::StatusItem::Backend now) mutable {
                // Pending to a first backend gives false and leaves the popover alone; a later
                // change from one backend to another gives true. It is computed before `shown` is
                // overwritten, since it asks about the previous backend.
                const bool placeGone = shown != platform::StatusItem::Backend::Pending;
                shown = now;
                if (placeGone && m_popover->isVisible()) m_popover->hidePopover();
            });
    MenuBarIconManager::shared().attach(m_statusItem.get());
}

// Defined here, where the held classes are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
StatusItemController::~StatusItemController() = default;

// The order of the tests matters: a visible panel is closed first, then a click that has just
// closed it is swallowed, and only then does the user's click choice count. Without the second
// test, the click that dismissed the panel would open it again.
void StatusItemController::togglePopover(const QPoint& clickPoint) {
    if (m_popover->isVisible()) {
        m_popover->hidePopover();
        return;
    }
    // This click took the activation from the panel and so already closed it.
    if (m_popover->wasJustClosedByClickAway()) return;
    if (UICustomizationStore::shared().menubarClick() == MenubarClickBehavior::mainWindow) {
        Q_EMIT mainWindowRequested({});
        return;
    }
    m_popover->showPopover(m_statusItem->buttonRect(), clickPoint);
}

void StatusItemController::showStatusMenu(const QPoint& clickPoint) {
    // popup() returns while the menu is still on screen, so ownership leaves the unique_ptr here
    // and passes to Qt, which deletes the menu when it closes.
    QMenu* menu = buildStatusMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(clickPoint);
}

// The caller owns the result. The overlay title and the check marks are read once, during the
// build, so a kept menu would show old state.
std::unique_ptr<QMenu> StatusItemController::buildStatusMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(OverlayWindowController::shared().isVisible() ? kHideOverlayTitle : kShowOverlayTitle, this,
                    &StatusItemController::toggleOverlay);
    menu->addAction(kOpenTitle, this, &StatusItemController::openMainWindowFromMenu);
    // The picker runs its own loop: it starts once the menu is gone.
    menu->addAction(kLaunchTitle, this, [this] {
        QMetaObject::invokeMethod(this, &StatusItemController::launchWithHUD, Qt::QueuedConnection);
    });
    menu->addSeparator();

    // Plain check marks, not an exclusive group: choosing the checked layout writes it again.
    QMenu* layouts = menu->addMenu(kLayoutMenuTitle);
    const MenuBarLayout currentLayout = MenuBarConfig::layout();
    for (MenuBarLayout layout : {MenuBarLayout::combined, MenuBarLayout::inline_, MenuBarLayout::minimal}) {
        // Captured by value below, because the action fires long after this loop variable is gone.
        const QString raw = rawValue(layout);
        QAction* item = layouts->addAction(DisplayPreferencesStore::localized(titleKey(layout)), this,
                                           [this, raw] { setMenuBarLayout(raw); });
        item->setData(raw);
        item->setCheckable(true);
        item->setChecked(layout == currentLayout);
    }

    QMenu* slotMenu = menu->addMenu(kSlotsMenuTitle);
    const QList<MenuBarSlot> enabled = MenuBarConfig::slots();
    for (MenuBarSlot slot : menuBarSlotOfferedCases(true)) {
        const QString raw = rawValue(slot);
        QAction* item = slotMenu->addAction(DisplayPreferencesStore::localized(titleKey(slot)), this,
                                            [this, raw] { toggleMenuBarSlot(raw); });
        item->setData(raw);
        item->setCheckable(true);
        item->setChecked(enabled.contains(slot));
    }

    menu->addSeparator();
    QAction* quit = menu->addAction(kQuitTitle, this, &StatusItemController::quitApp);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    return menu;
}

void StatusItemController::toggleOverlay() { OverlayWindowController::shared().toggle(); }

// Hides the panel first, then asks for the main window on the monitor tab; a left click that opens
// the main window sends an empty map instead.
void StatusItemController::openMainWindowFromMenu() {
    m_popover->hidePopover();
    Q_EMIT mainWindowRequested({{kOpenMainWindowTabKey, rawValue(AppTab::monitor)}});
}

// `names` is filled in the order of `applications`, so a position in one is the position in the
// other; sorting or filtering just one of them would launch the wrong program. Two entries called
// Files with ids a and b appear as "Files (a)" and "Files (b)".
void StatusItemController::launchWithHUD() {
    const QList<platform::DesktopEntry> applications = platform::DesktopEntry::installedApplications();
    QHash<QString, int> uses;
    for (const platform::DesktopEntry& application : applications) ++uses[application.name()];
    // Two entries of one name are told apart by their ids.
    QStringList names;
    names.reserve(applications.size());
    for (const platform::DesktopEntry& application : applications) {
        names.append(uses.value(application.name()) > 1
                         ? QStringLiteral("%1 (%2)").arg(application.name(), application.id())
                         : application.name());
    }

    QInputDialog dialog;
    // Drops the closing "…", a single UTF-16 unit, which suits a menu entry but not a window
    // title.
    dialog.setWindowTitle(kLaunchTitle.chopped(1));
    dialog.setLabelText(kLaunchPrompt + QStringLiteral(":"));
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(names);
    dialog.setOkButtonText(kLaunchPrompt);
    if (dialog.exec() != QDialog::Accepted) return;
    // Yields -1 when the text matches no entry, and then nothing is launched.
    const qsizetype chosen = names.indexOf(dialog.textValue());
    if (chosen >= 0) AppLauncher::launch(applications[chosen].path());
}

void StatusItemController::setMenuBarLayout(const QString& raw) {
    const auto layout = menuBarLayoutFromRawValue(raw);
    if (!layout) return;
    MenuBarConfig::setLayout(*layout);
    m_pipeline->refreshStatusItem();
}

void StatusItemController::toggleMenuBarSlot(const QString& raw) {
    const auto slot = menuBarSlotFromRawValue(raw);
    if (!slot) return;
    // Flips the stored state rather than reading the action's check mark, so the setting decides
    // even if it changed while the menu was open.
    MenuBarConfig::setSlot(*slot, !MenuBarConfig::isEnabled(*slot));
    m_pipeline->refreshStatusItem();
}

void StatusItemController::quitApp() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace vantle
