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

int ScrollAnchor::positionFor(QWidget* widget) const {
    const QScrollBar* bar = m_area->verticalScrollBar();
    return std::clamp(widget->mapTo(m_area->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
}

void ScrollAnchor::reapply() {
    if (!m_widget || !m_area->widget()) return;
    m_applying = true;
    m_area->verticalScrollBar()->setValue(positionFor(m_widget));
    m_applying = false;
}

}  // namespace vantle
