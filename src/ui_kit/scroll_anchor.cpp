#include "ui_kit/scroll_anchor.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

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

void ScrollAnchor::glideTo(QWidget* widget, const VantleMotion::Animation& motion) {
    release();
    const int start = m_area->verticalScrollBar()->value();
    // The end is read at every step: the layout above may change meanwhile.
    m_glide = VantleMotion::animate(this, 0, 1, motion, [this, start, target = QPointer(widget)](double t) {
        if (target) moveTo(int(std::lround(start + (positionFor(target) - start) * t)));
    });
    if (!m_glide) {
        hold(widget);
        return;
    }
    // Only a glide that ran to its end holds: a stopped one emits nothing.
    connect(m_glide, &QAbstractAnimation::finished, this, [this, target = QPointer(widget)] {
        if (target) hold(target);
    });
}

void ScrollAnchor::release() {
    // A glide left running would pull the page back after whatever moved it.
    if (m_glide && m_glide->state() == QAbstractAnimation::Running) m_glide->stop();
    m_glide = nullptr;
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
    if (m_widget && m_area->widget()) moveTo(positionFor(m_widget));
}

void ScrollAnchor::moveTo(int position) {
    const bool outer = std::exchange(m_applying, true);
    m_area->verticalScrollBar()->setValue(position);
    m_applying = outer;
}

}  // namespace vantle
