/*
 * Shows, places and hides the popover and decides when a click elsewhere closes it. showPopover()
 * works out the anchor and free area, places the panel, attaches the page after a delay if it is
 * not attached yet, and installs an application-wide event filter. Presses in this program's
 * windows arrive through that filter, while a switch to another window arrives as the panel's
 * activationLost; both end in closeAfterClickAway(), which notes the time and hides the panel. The
 * page belongs to this class even while it is the panel's child.
 */
#include "shell/popover_controller.h"

#include "shell/app_tab.h"
#include "shell/content_view.h"

#include "platform/window_system.h"
#include "settings/display_preferences_store.h"
#include "shell/popover_panel.h"
#include "shell/ui_visibility.h"
#include "ui_kit/ui_metrics.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace vantle {

PopoverController::PopoverController(QObject* parent) : QObject(parent) {}

PopoverController::~PopoverController() {
    removeClickAwayMonitor();
    // Takes the page out of the panel, so m_popoverHosting alone deletes it.
    if (m_menuPanel) m_menuPanel->detachContent();
}

void PopoverController::ensurePanel() {
    if (m_menuPanel) return;
    // The popover's page: the root content view with the popover's tabs.
    m_popoverHosting = std::make_unique<ContentView>(appTabPopoverTabs(), ContentLayout::popover);
    m_popoverHosting->resize(PopoverPanel::kSize);
    m_menuPanel = std::make_unique<PopoverPanel>();
    // Queued, so the panel is not hidden from inside its own activation event;
    // closeAfterClickAway() checks again that it is still shown.
    connect(m_menuPanel.get(), &PopoverPanel::activationLost, this, &PopoverController::closeAfterClickAway,
            Qt::QueuedConnection);
    // A larger preset chosen in the open panel grows it at once.
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::fontSizeChanged, m_menuPanel.get(), [this] {
        // A hidden panel can wait, because showPopover() places it anew with the font size of that
        // time.
        if (isVisible()) placePanel();
    });
    connect(m_menuPanel.get(), &PopoverPanel::escapePressed, this, &PopoverController::hidePopover);
}

// Needs the panel and the anchor and free area that showPopover() stored; the text growth is read
// afresh on each call.
void PopoverController::placePanel() {
    const double growth = UIMetrics::textGrowth(scale(DisplayPreferencesStore::shared().fontSize()));
    m_menuPanel->setGeometry(PopoverPanel::frameFor(m_anchor, m_available, PopoverPanel::sizeFor(growth)));
}

void PopoverController::showPopover(const QRect& itemRect, const QPoint& clickPoint) {
    ensurePanel();
    PopoverPanel* panel = m_menuPanel.get();

    QScreen* screen = QGuiApplication::screenAt(itemRect.isEmpty() ? clickPoint : itemRect.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    m_available.reset();
    if (screen != nullptr) m_available = screen->availableGeometry();
    m_anchor = itemRect;
    // With no item rectangle the click point stands in, stretched to the free area's edge where it
    // lies above or below that area; with no screen it is an empty rectangle at the point.
    if (m_anchor.isEmpty())
        m_anchor = m_available ? PopoverPanel::anchorFor(clickPoint, *m_available) : QRect(clickPoint, QSize());

    const bool wasVisible = panel->isVisible();
    placePanel();
    panel->setWindowOpacity(1);
    if (!wasVisible) platform::WindowSystem::markAsFloatingPanel(panel);
    panel->show();
    panel->raise();
    panel->activateWindow();

    if (panel->content() != nullptr || !m_popoverHosting) {
        applyPanelCornerMask();
    } else {
        // A panel hidden before the page arrives gets it on a later show.
        QTimer::singleShot(kContentDelayMs, this, [this] {
            // In the meantime the panel may have been released or hidden, or an earlier timer may
            // have attached the page, as when the popover is shown twice within 80 ms.
            if (!m_menuPanel || !m_menuPanel->isVisible() || m_menuPanel->content() != nullptr) return;
            m_menuPanel->setContent(m_popoverHosting.get());
            applyPanelCornerMask();
        });
    }
    UIVisibility::shared().setPopoverShown(true);

    removeClickAwayMonitor();
    // The item's real rectangle, not the anchor. When it is null it contains no point, so
    // handleClickAway() then exempts no click as the item's own.
    m_itemRect = itemRect;
    qApp->installEventFilter(this);
    m_clickAwayMonitor = true;
}

void PopoverController::applyPanelCornerMask() {
    if (m_menuPanel) m_menuPanel->applyCornerMask();
}

void PopoverController::removeClickAwayMonitor() {
    if (!m_clickAwayMonitor) return;
    qApp->removeEventFilter(this);
    m_clickAwayMonitor = false;
}

void PopoverController::hidePopover() {
    removeClickAwayMonitor();
    if (m_menuPanel) {
        m_menuPanel->hide();
        m_menuPanel->setWindowOpacity(1);
    }
    UIVisibility::shared().setPopoverShown(false);
}

void PopoverController::closePopover() {
    hidePopover();
    // The page leaves the panel before either is deleted. With both pointers reset, a pending
    // content timer does nothing and ensurePanel() can build a new pair.
    if (m_menuPanel) m_menuPanel->detachContent();
    m_popoverHosting.reset();
    m_menuPanel.reset();
}

bool PopoverController::isVisible() const { return m_menuPanel && m_menuPanel->isVisible(); }

bool PopoverController::wasJustClosedByClickAway() const {
    // The clock is invalid until the first click away, and elapsed() means nothing before that.
    // 120 ms after such a click the answer is true, at 300 ms it is false.
    return m_sinceClickAway.isValid() && m_sinceClickAway.elapsed() < kClickAwayEchoMs;
}

bool PopoverController::eventFilter(QObject* watched, QEvent* event) {
    // A press reaches its window first and its widgets after; the window sees each press once.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* window = qobject_cast<QWindow*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        // Menus pop up over the panel (the status menu among them) without closing it.
        if (window != nullptr && window->type() != Qt::Popup &&
            (press->button() == Qt::LeftButton || press->button() == Qt::RightButton)) {
            handleClickAway(press->globalPosition().toPoint());
        }
    }
    // Presses are only observed here, so the click still reaches the widget under it.
    return QObject::eventFilter(watched, event);
}

void PopoverController::handleClickAway(const QPoint& globalPos) {
    if (!isVisible()) return;
    if (m_menuPanel->frameGeometry().contains(globalPos)) return;
    // The item's own click toggles the panel; it is no click elsewhere.
    if (m_itemRect.contains(globalPos)) return;
    // Queued, so the press is delivered in full before the panel hides.
    QMetaObject::invokeMethod(this, &PopoverController::closeAfterClickAway, Qt::QueuedConnection);
}

void PopoverController::closeAfterClickAway() {
    // One click can queue this twice, through the filter and through activationLost; the second
    // call stops here and does not restart the clock.
    if (!isVisible()) return;
    m_sinceClickAway.start();
    hidePopover();
}

}  // namespace vantle
