#include "ui_kit/scroll_anchor.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vantle {

ScrollAnchor::ScrollAnchor(QScrollArea* area) : QObject(area), m_area(area) {
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollAnchor::reapply);
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_applying) release();
    });
}

void ScrollAnchor::hold(QWidget* widget) {
    release();
    m_widget = widget;
    widget->installEventFilter(this);
    reapply();
}

void ScrollAnchor::release() {
    if (m_widget) m_widget->removeEventFilter(this);
    m_widget = nullptr;
}

bool ScrollAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Move) reapply();
    return QObject::eventFilter(watched, event);
}

void ScrollAnchor::reapply() {
    QWidget* page = m_area->widget();
    if (!m_widget || !page) return;
    QScrollBar* bar = m_area->verticalScrollBar();
    const int top = std::clamp(m_widget->mapTo(page, QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    m_applying = true;
    bar->setValue(top);
    m_applying = false;
}

}  // namespace vantle
