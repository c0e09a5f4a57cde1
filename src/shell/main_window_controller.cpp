/*
 * Builds the main window on demand and lets it go, with its content, when it closes. show() reuses
 * an open window or creates one, then passes any user info on. However the window is closed, the
 * Close event reaches the event filter, which calls windowWillClose(). m_window doubles as the
 * open flag.
 */
#include "shell/main_window_controller.h"

#include "platform/notification_center.h"
#include "platform/window_frame_autosave.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "shell/app_tab.h"
#include "shell/content_view.h"
#include "ui_kit/ui_metrics.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace vantle {

MainWindowController& MainWindowController::shared() {
    // Kept for the life of the process.
    static auto* instance = new MainWindowController;
    return *instance;
}

// For 520 by 700 in a free area of 1920 by 1080 at the origin, the frame starts at (700, 190). In
// an area only 600 high, the height shrinks to 600.
QRect MainWindowController::frameFor(QSize wanted, const QRect& available) {
    QRect frame(QPoint(), wanted.boundedTo(available.size()));
    frame.moveCenter(available.center());
    return frame;
}

void MainWindowController::show(const QVariantMap& userInfo) {
    if (!m_window) {
        const double growth = UIMetrics::textGrowth(scale(DisplayPreferencesStore::shared().fontSize()));
        QRect frame(QPoint(), QSize(qRound(kContentSize.width() * growth), qRound(kContentSize.height() * growth)));
        QSize least = kMinimumSize;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            frame = frameFor(frame.size(), screen->availableGeometry());
            // Without this, a minimum taller than a small screen's free area would force the
            // window beyond it.
            least = least.boundedTo(frame.size());
        }
        m_hosting = new ContentView(appTabWindowTabs(), ContentLayout::window);
        m_hosting->setMinimumSize(least);

        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setWindowTitle(kTitle);
        m_window->setMinimumSize(least);
        auto* box = new QVBoxLayout(m_window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_hosting);
        m_window->resize(frame.size());
        m_window->move(frame.topLeft());
        // A frame saved by an earlier run takes effect over the centred one.
        new platform::WindowFrameAutosave(m_window, SettingsKeys::mainWindowAutosaveName);
        m_window->installEventFilter(this);
        m_window->show();
        Q_EMIT openChanged(true);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();

    if (!userInfo.isEmpty()) {
        // Queued, so a content view created just now is there to receive it.
        QMetaObject::invokeMethod(
            this, [this, userInfo] { platform::NotificationCenter::shared().post(kOpenMainWindow, this, userInfo); },
            Qt::QueuedConnection);
    }
}

void MainWindowController::close() {
    if (m_window) m_window->close();
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) windowWillClose();
    // The base returns false, so the event still reaches the window and the close proceeds.
    return QObject::eventFilter(watched, event);
}

void MainWindowController::windowWillClose() {
    // The next show builds a fresh window and content view.
    QWidget* window = m_window;
    // Cleared before the signal, so receivers see isOpen() as false and a show() from one of them
    // builds anew. The widget is deleted later because its own event is still being delivered.
    m_window = nullptr;
    m_hosting = nullptr;
    window->hide();
    window->deleteLater();
    Q_EMIT openChanged(false);
}

}  // namespace vantle
