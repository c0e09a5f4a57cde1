/*
 * Restores a window's saved geometry from the user defaults and saves it again as the window
 * moves, resizes or closes. Each move restarts a 300 ms timer, so a drag is saved once, after it
 * pauses.
 */
#include "platform/window_frame_autosave.h"

#include "platform/user_defaults.h"

#include <QEvent>
#include <QWidget>

namespace vantle::platform {

QString WindowFrameAutosave::keyFor(const QString& name) { return QStringLiteral("NSWindow Frame ") + name; }

WindowFrameAutosave::WindowFrameAutosave(QWidget* window, const QString& name)
    : QObject(window), m_window(window), m_key(keyFor(name)) {
    if (const auto saved = UserDefaults::shared().dataValue(m_key)) m_restored = window->restoreGeometry(*saved);
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(300);
    connect(&m_saveSoon, &QTimer::timeout, this, &WindowFrameAutosave::save);
    window->installEventFilter(this);
}

void WindowFrameAutosave::save() {
    m_saveSoon.stop();
    if (m_window) UserDefaults::shared().setData(m_key, m_window->saveGeometry());
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        // Changes to a hidden window do not start a save.
        if (moved && m_window->isVisible()) m_saveSoon.start();
        // Saves at once, as the window may be gone before the timer fires.
        if (event->type() == QEvent::Close) save();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantle::platform
