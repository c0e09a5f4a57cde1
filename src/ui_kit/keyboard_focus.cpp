/*
 * Filters the events of the whole application to decide when the focus ring shows and where. A
 * focus change sets or clears the keyboard flag by its reason, and the flag then decides whether
 * the ring is put on the newly focused widget or hidden. Later moves of that widget or its
 * ancestors make the ring follow, while a mouse press hides it.
 */
#include "ui_kit/keyboard_focus.h"

#include "ui_kit/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>

namespace vantle {
namespace {

bool isReturn(const QKeyEvent* key) {
    // The Enter of the number pad carries the keypad modifier, so that one is ignored; with Ctrl,
    // Shift or Alt held the key does not count.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

KeyboardFocus& KeyboardFocus::shared() {
    static KeyboardFocus* focus = new KeyboardFocus;
    return *focus;
}

void KeyboardFocus::install() { shared(); }

const FocusRing* KeyboardFocus::shownRing() {
    const FocusRing* ring = shared().m_ring;
    return ring && ring->isVisible() ? ring : nullptr;
}

KeyboardFocus::KeyboardFocus() : QObject(qApp) { qApp->installEventFilter(this); }

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        // Other reasons, such as a window becoming active again, leave the flag as it was, so the
        // ring comes back only if the keyboard was in use before.
        case Qt::ShortcutFocusReason: m_byKeyboard = true; break;
        case Qt::MouseFocusReason: m_byKeyboard = false; break;
        default: break;
        }
        if (m_byKeyboard) {
            showRingOn(widget);
        } else {
            hideRing();
        }
        break;
    case QEvent::FocusOut:
        if (m_ring && m_ring->target() == widget) hideRing();
        break;
    case QEvent::MouseButtonPress:
        m_byKeyboard = false;
        hideRing();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // Also while hidden: a control focused out of view is scrolled in
        // just after its focus arrives.
        if (m_byKeyboard && m_ring && m_ring->target() && widget != m_ring &&
            (widget == m_ring->target() || widget->isAncestorOf(m_ring->target()))) {
            // An ancestor's move shifts the target in the window without any move event of the
            // target's own.
            m_ring->follow();
        }
        break;
    case QEvent::KeyPress: {
        // Qt's buttons take Space only (a push button in a dialog Return too).
        auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (button && button->hasFocus() && isReturn(key) && !key->isAutoRepeat()) {
            if (button->isEnabled()) button->click();
            // Consumed even when the button is disabled, so the press goes no further; a repeat
            // from a held key is not caught here and clicks nothing.
            return true;
        }
        break;
    }
    default: break;
    }
    return false;
}

void KeyboardFocus::showRingOn(QWidget* widget) {
    // Qt scrolls only the page the focus left: a control reached from inside
    // a list is brought into view by every page around it.
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(around);
            area && area->widget() && area->widget()->isAncestorOf(widget)) {
            area->ensureWidgetVisible(widget, 0, FocusRing::kGap + FocusRing::kWidth);
        }
    }
    if (!m_ring) {
        // The ring is a child of the target's window and is deleted with it; the guarded pointer
        // is then null and a new ring is made here.
        m_ring = new FocusRing(widget);
    } else {
        m_ring->m_target = widget;
    }
    m_ring->follow();
}

void KeyboardFocus::hideRing() {
    if (m_ring) m_ring->hide();
}

}  // namespace vantle
