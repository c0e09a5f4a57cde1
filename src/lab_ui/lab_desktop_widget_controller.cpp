/*
 * Keeps one floating panel holding the desktop widget view, and a timer that posts
 * kMenuBarModeChanged while the panel is up. The panel is built on the first show() and reused,
 * but the timer is made anew by each show() and deleted by hide() or a close. A null m_timer
 * therefore means that nothing ticks. The event filter handles closing and dragging, so the panel
 * can be a plain QWidget.
 */
#include "lab_ui/lab_desktop_widget_controller.h"

#include "lab_ui/lab_desktop_widget_view.h"
#include "platform/notification_center.h"
#include "platform/window_system.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace vantle {

LabDesktopWidgetController& LabDesktopWidgetController::shared() {
    // Never deleted, so no widget is destroyed during static destruction, when the QApplication
    // may already be gone.
    static auto* instance = new LabDesktopWidgetController;
    return *instance;
}

LabDesktopWidgetController::LabDesktopWidgetController() = default;
LabDesktopWidgetController::~LabDesktopWidgetController() = default;

bool LabDesktopWidgetController::isVisible() const { return m_panel && m_panel->isVisible(); }

void LabDesktopWidgetController::show() {
    if (!m_panel) {
        m_panel = std::make_unique<QWidget>(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        // The view reads this attribute from its window to choose between a see-through and a
        // solid plate.
        if (platform::WindowSystem::hasCompositor()) m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->setWindowTitle(QStringLiteral("Vantle"));
        auto* content = new QVBoxLayout(m_panel.get());
        content->setContentsMargins(0, 0, 0, 0);
        content->addWidget(new LabDesktopWidgetView(CPUMonitor::shared()));
        m_panel->setFixedSize(LabDesktopWidgetView::kWidth, LabDesktopWidgetView::kHeight);
        // Runs only when the panel is made, so a place the user dragged it to is kept. The size
        // must be fixed before this, as the centring uses it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), m_panel->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_panel->move(frame.topLeft());
        }
        // A press on the view reaches this filter only as long as the view leaves it unhandled,
        // because Qt then passes it to the parent.
        m_panel->installEventFilter(this);
    }
    if (!m_panel->isVisible()) platform::WindowSystem::markAsFloatingPanel(m_panel.get());
    m_panel->show();
    m_panel->raise();
    // Without this, a second show() in a row would leave two timers ticking.
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshInterval);
    connect(m_timer, &QTimer::timeout, this, [] { platform::NotificationCenter::shared().post(kMenuBarModeChanged); });
    m_timer->start();
}

void LabDesktopWidgetController::hide() {
    if (m_panel) m_panel->hide();
    delete m_timer;
    // The pointer must not dangle: isTimerRunning() tests it and the next show() deletes it.
    m_timer = nullptr;
}

void LabDesktopWidgetController::toggle() {
    if (isVisible()) {
        hide();
    } else {
        show();
    }
}

bool LabDesktopWidgetController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel.get()) {
        if (event->type() == QEvent::Close) {
            // The close goes through (refusing it would also refuse the
            // program's quit); nothing keeps ticking for a closed widget.
            delete m_timer;
            m_timer = nullptr;
        }
        // It has no title bar: it is moved by a drag anywhere on it.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            m_panel->windowHandle()) {
            m_panel->windowHandle()->startSystemMove();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantle
