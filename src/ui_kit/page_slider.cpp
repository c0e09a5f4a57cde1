#include "ui_kit/page_slider.h"

#include <QWheelEvent>

namespace vantle {

PageSlider::PageSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    // The tab key and a click give it the focus; a turn of the wheel never.
    setFocusPolicy(Qt::StrongFocus);
}

void PageSlider::wheelEvent(QWheelEvent* event) {
    if (hasFocus()) {
        QSlider::wheelEvent(event);
    } else {
        event->ignore();  // on to the page
    }
}

}  // namespace vantle
