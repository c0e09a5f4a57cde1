/*
 * Builds the overlay's panel on the first show and afterwards only shows, raises or hides it.
 * toggle() picks its direction from isVisible(), which is false until a panel exists. The view
 * inside draws from the shared CPU and GPU monitors, and show() asks the GPU one to start on each
 * call.
 */
#include "shell/overlay_window_controller.h"

#include "platform/window_system.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "shell/overlay_hud_view.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vantle {

OverlayWindowController& OverlayWindowController::shared() {
    // Never deleted, so the panel's destructor does not run in static teardown, when the
    // application object may already be gone.
    static auto* instance = new OverlayWindowController;
    return *instance;
}

bool OverlayWindowController::isVisible() const { return m_panel && m_panel->isVisible(); }

QPoint OverlayWindowController::originFor(const QRect& available) {
    // A free area 1920 wide at the origin gives (1624, 16), which leaves 296 - 280 = 16 pixels to
    // the right of the panel.
    return {available.x() + available.width() - kRightOffset, available.y() + kTopOffset};
}

void OverlayWindowController::show() {
    if (!m_panel) {
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Set before the view is added, since OverlayHUDView reads this attribute on its window to
        // choose between blending and a mask.
        if (platform::WindowSystem::hasCompositor()) m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->setWindowTitle(QGuiApplication::applicationDisplayName());
        m_panel->setFixedSize(kSize);
        auto* content = new QVBoxLayout(m_panel.get());
        content->setContentsMargins(0, 0, 0, 0);
        content->addWidget(new OverlayHUDView(CPUMonitor::shared(), GPUMonitor::shared()));
        QPoint origin;
        if (QScreen* screen = QGuiApplication::primaryScreen()) origin = originFor(screen->availableGeometry());
        m_panel->move(origin);
    }
    // The overlay shows the GPU load even while the popover and main window are closed.
    GPUMonitor::shared().start();
    if (!m_panel->isVisible()) platform::WindowSystem::markAsFloatingPanel(m_panel.get());
    m_panel->show();
    m_panel->raise();
}

void OverlayWindowController::hide() {
    if (m_panel) m_panel->hide();
}

void OverlayWindowController::toggle() {
    if (isVisible()) {
        hide();
    } else {
        show();
    }
}

}  // namespace vantle
