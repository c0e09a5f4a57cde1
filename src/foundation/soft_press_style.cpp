/*
 * Redraws a button scaled and faded about its centre while it is pressed. The button's pressed and
 * released signals animate the pressAmount property towards 1 or 0; its setter switches the effect
 * on or off and asks for a repaint, which ends in draw().
 */
#include "foundation/soft_press_style.h"

#include "foundation/vantle_motion.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>

namespace vantle {

SoftPressStyle* SoftPressStyle::apply(QAbstractButton* button) {
    auto* style = new SoftPressStyle(button);
    // The button takes ownership of the effect and deletes one that was set on it before.
    button->setGraphicsEffect(style);
    return style;
}

SoftPressStyle::SoftPressStyle(QAbstractButton* button) : QGraphicsEffect(button) {
    // At rest the effect draws nothing of its own: off, so a repaint of the
    // button costs no more than any widget's (no offscreen copy).
    setEnabled(false);
    connect(button, &QAbstractButton::pressed, this, [this] { pressTo(1); });
    connect(button, &QAbstractButton::released, this, [this] { pressTo(0); });
}

void SoftPressStyle::pressTo(double amount) {
    // A release may come while the press is still animating; two running animations would both
    // write pressAmount.
    if (m_animation) m_animation->stop();
    m_animation = VantleMotion::animate(this, "pressAmount", amount, VantleMotion::easeOut(0.12));
}

void SoftPressStyle::setPressAmount(double amount) {
    m_pressAmount = amount;
    setEnabled(amount > 0);
    update();
}

void SoftPressStyle::draw(QPainter* painter) {
    if (m_pressAmount <= 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // The size in logical units matches the offset, also on a high-density screen.
    const QRectF area(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    // Scaling works from the origin, so the origin moves to the button's centre and back;
    // otherwise the button would drift towards a corner.
    painter->translate(area.center());
    painter->scale(scale(), scale());
    painter->translate(-area.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

}  // namespace vantle
