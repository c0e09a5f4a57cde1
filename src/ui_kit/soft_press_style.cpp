/*
 * Shrinks and fades a button through a graphics effect that is there only while the press amount
 * is above zero. The button's pressed and released signals start an animation whose steps go
 * through setPressAmount; that adds, refreshes or removes the effect, which reads scale and
 * opacity back from the style as it draws.
 */
#include "ui_kit/soft_press_style.h"

#include "ui_kit/vantle_motion.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QPainter>
#include <QAbstractAnimation>

namespace vantle {
namespace {

// Draws the button shrunk and faded by the style's current amount.
class PressEffect : public QGraphicsEffect {
public:
    PressEffect(const SoftPressStyle& style, QObject* parent) : QGraphicsEffect(parent), m_style(style) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF area(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setOpacity(painter->opacity() * m_style.opacity());
        // Moving the centre to the origin and back keeps it fixed: fully pressed, a button 100
        // wide is drawn 97 wide, 1.5 in from each side.
        painter->translate(area.center());
        painter->scale(m_style.scale(), m_style.scale());
        painter->translate(-area.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    const SoftPressStyle& m_style;
};

}  // namespace

SoftPressStyle* SoftPressStyle::apply(QAbstractButton* button) { return new SoftPressStyle(button); }

SoftPressStyle::SoftPressStyle(QAbstractButton* button) : QObject(button), m_button(button) {
    connect(button, &QAbstractButton::pressed, this, [this] { pressTo(1); });
    connect(button, &QAbstractButton::released, this, [this] { pressTo(0); });
}

void SoftPressStyle::pressTo(double amount) {
    // The new animation starts from the amount reached so far; the old one must stop, or both
    // would write it.
    if (m_animation) m_animation->stop();
    m_animation = VantleMotion::animate(this, m_pressAmount, amount, VantleMotion::easeOut(0.12),
                                        [this](double a) { setPressAmount(a); });
}

void SoftPressStyle::setPressAmount(double amount) {
    m_pressAmount = amount;
    if (amount > 0 && !m_effect) {
        m_effect = new PressEffect(*this, m_button);
        m_button->setGraphicsEffect(m_effect);
    } else if (amount <= 0 && m_effect && m_button->graphicsEffect() == m_effect) {
        m_button->setGraphicsEffect(nullptr);  // deletes it
    }
    // Removing the effect has cleared the guarded pointer by now, so the last step repaints the
    // button itself.
    if (m_effect) {
        m_effect->update();
    } else {
        m_button->update();
    }
}

}  // namespace vantle
