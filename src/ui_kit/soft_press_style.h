#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QGraphicsEffect;
class QAbstractAnimation;

namespace vantle {

// The press feedback of the views' buttons: while pressed the button is drawn
// at 97 % of its size about its centre and at 88 % opacity; a change of the
// pressed state eases out over 0.12 s.
//
// The drawing is a graphics effect that the button carries only while it is
// pressed or easing back: Qt treats a widget with any effect as see-through,
// so at rest an effect would make every repaint of the button (a rolling
// number) repaint what lies behind it too.
class SoftPressStyle : public QObject {
    Q_OBJECT
public:
    // Puts the style on the button (the button owns it).
    static SoftPressStyle* apply(QAbstractButton* button);

    // 0 released, 1 pressed, in between while animating.
    double pressAmount() const { return m_pressAmount; }
    void setPressAmount(double amount);
    double scale() const { return 1.0 - 0.03 * m_pressAmount; }
    double opacity() const { return 1.0 - 0.12 * m_pressAmount; }

private:
    explicit SoftPressStyle(QAbstractButton* button);
    void pressTo(double amount);

    QAbstractButton* m_button;
    double m_pressAmount = 0;
    QPointer<QGraphicsEffect> m_effect;
    QPointer<QAbstractAnimation> m_animation;
};

}  // namespace vantle
