/*
 * Filters the events of a widget and its ancestors and turns them into one signal when the widget
 * comes into view or leaves it. A relevant event only queues a check; check() then compares the
 * state with the last one told and emits on a difference. isInView() stands apart from this and
 * answers at once from rectangles.
 */
#include "ui_kit/on_screen_watch.h"

#include <QEvent>

#include <algorithm>

namespace vantle {

OnScreenWatch::OnScreenWatch(QWidget* widget, int minimumHeight)
    : QObject(widget), m_widget(widget), m_minimumHeight(std::max(minimumHeight, 1)) {
    watchAncestors();
    checkLater();
}

bool OnScreenWatch::isInView(const QWidget* widget) {
    if (!widget->isVisible()) return false;
    QRect area = widget->rect();
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget() != nullptr; w = w->parentWidget()) {
        // Each step moves the area into the parent's coordinates and clips it there: a child 20
        // high at y = 90 in a parent 100 high keeps 10.
        area = area.translated(w->pos()) & w->parentWidget()->rect();
        if (area.isEmpty()) return false;
    }
    return true;
}

void OnScreenWatch::watchAncestors() {
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        // The old filters go first, as an ancestor the widget has left would otherwise still cause
        // checks.
        if (watched) watched->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget* w = m_widget; w != nullptr; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

bool OnScreenWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // A new place has other ancestors.
        if (watched == m_widget) watchAncestors();
        checkLater();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: checkLater(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void OnScreenWatch::checkLater() {
    if (m_checkPending) return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, &OnScreenWatch::check, Qt::QueuedConnection);
}

void OnScreenWatch::check() {
    // Cleared before the signal goes out, so an event that a receiver causes can queue another
    // check.
    m_checkPending = false;
    // The visible region is clipped by every ancestor: empty once scrolled or folded out of view.
    const bool onScreen = m_widget->isVisible() && m_widget->window()->isVisible() &&
                          m_widget->visibleRegion().boundingRect().height() >=
                              std::min(m_minimumHeight, m_widget->height());
    if (onScreen == m_onScreen) return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged(onScreen);
}

}  // namespace vantle
