#include "ui_kit/focus_ring.h"

#include "ui_kit/view_theme.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace vantle {

FocusRing::FocusRing(QWidget* target) : QWidget(target->window()), m_target(target) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    ViewTheme::repaintOnThemeChanges(this);
}

void FocusRing::follow() {
    QWidget* target = m_target;
    if (!target || !target->isVisible() || !target->hasFocus()) {
        hide();
        return;
    }
    QWidget* window = target->window();
    if (parentWidget() != window) setParent(window);
    constexpr int kOut = kGap + kWidth;
    const QRect control(target->mapTo(window, QPoint(0, 0)), target->size());
    // Clipped where the control scrolls out of its page, as the control is.
    QRect visible = window->rect();
    for (QWidget* around = target->parentWidget(); around && around != window; around = around->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(around->parentWidget());
        if (area && area->viewport() == around) visible &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
    }
    // Just outside the control; inside its edge where a strip that holds it
    // tight would cut the ring off.
    const QRect outside = control.adjusted(-kOut, -kOut, kOut, kOut);
    const bool roomOutside = visible.contains(outside) || !visible.contains(control);
    const QRect frame = roomOutside ? outside : control;
    visible &= frame;
    if (visible.isEmpty()) {
        hide();
        return;
    }
    setGeometry(frame);
    // Only the band the ring is drawn in: the control under it repaints alone.
    const int bandWidth = (roomOutside ? kOut : kWidth) + 2;
    const QRegion band = QRegion(rect()) - QRegion(rect().adjusted(bandWidth, bandWidth, -bandWidth, -bandWidth));
    setMask(band & QRegion(visible.translated(-frame.topLeft())));
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ViewTheme::accent(), kWidth));
    p.setBrush(Qt::NoBrush);
    const double inset = kWidth / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = std::min(kRadius + (ring.width() > target()->width() ? kGap + kWidth : 0), ring.height() / 2);
    p.drawRoundedRect(ring, radius, radius);
}

}  // namespace vantle
