#pragma once

#include <QPointer>
#include <QWidget>

namespace vantle {

// The one focus ring of the program: a 2-point outline in the accent just
// outside the control that has the keyboard focus (just inside its edge
// where a strip that holds it tight would cut it), the same on every control,
// shown once the focus moved by the keyboard and hidden at the next click.
// Its watcher, `KeyboardFocus`, puts it on the focused control and lets Return
// press a focused button as Space does.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    // Between the control's edge and the ring's inner edge.
    static constexpr int kGap = 1;
    static constexpr double kRadius = 6;

    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget* target);
    void follow();

    QPointer<QWidget> m_target;

    friend class KeyboardFocus;
};

}  // namespace vantle
