/*
 * Holds the chips in a content widget inside a scroll area without bars. Event filters on the
 * content and the viewport keep the height equal to the row's and turn the wheel into sideways
 * scrolling.
 */
#include "ui_kit/chip_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantle {

ChipStrip::ChipStrip(int spacing, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    setWidget(m_content);
    viewport()->installEventFilter(this);
}

void ChipStrip::reveal(QWidget* chip) {
    // Keeps 8 pixels free beside the chip, so it does not stick to the strip's edge.
    if (chip) ensureWidgetVisible(chip, 8, 0);
}

void ChipStrip::fitHeight() { setFixedHeight(m_content->sizeHint().height()); }

bool ChipStrip::event(QEvent* event) {
    if (event->type() == QEvent::Show) fitHeight();
    return QScrollArea::event(event);
}

bool ChipStrip::eventFilter(QObject* watched, QEvent* event) {
    // The chips' height follows their font; the strip is as high as they are.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) fitHeight();
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QScrollBar* bar = horizontalScrollBar();
        // A usual wheel notch of 120 moves the row by 60; the vertical turn counts only when there
        // is no horizontal one.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        // Taking the event keeps a scrolling view around the strip from moving too.
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace vantle
