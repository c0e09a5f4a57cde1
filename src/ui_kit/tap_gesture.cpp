/*
 * Turns a left press and release inside a widget into a call of an action, through an event filter
 * the widget owns. The left-button events it handles stop here; the others go on to the widget.
 */
#include "ui_kit/tap_gesture.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace vantle {

TapGesture* TapGesture::attach(QWidget* target, std::function<void()> action) {
    return new TapGesture(target, std::move(action));
}

TapGesture::TapGesture(QWidget* target, std::function<void()> action)
    : QObject(target), m_target(target), m_action(std::move(action)) {
    target->installEventFilter(this);
}

bool TapGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A quick second press arrives as a double click, so without this case its tap would be lost.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressed = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() != Qt::LeftButton || !m_pressed) break;
        m_pressed = false;
        if (m_target->rect().contains(release->position().toPoint())) {
            // The action runs from the event loop, after this release has been delivered, and is
            // dropped if this object is destroyed first.
            QTimer::singleShot(0, this, [this] { m_action(); });
        }
        return true;
    }
    default: break;
    }
    return false;
}

}  // namespace vantle
