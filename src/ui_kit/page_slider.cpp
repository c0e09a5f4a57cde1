#include "ui_kit/page_slider.h"

#include <QWheelEvent>

namespace vantle {

PageSlider::PageSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    // A turn of the wheel must not give it the focus (Qt's default does).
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
