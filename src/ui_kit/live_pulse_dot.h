#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

namespace vantle {

// The small green dot beside live readings: a 5-point circle that, while on
// screen, swells to 1.35 times its size with a glow and shrinks again, easing
// in and out over 1.05 s each way, for as long as it is shown. Where the
// platform flag says so it stays small and without glow.
//
// The dot keeps its own slow clock: it shows ten distinct steps per swell,
// each a look drawn once and then copied (a step that shows the look already
// shown draws nothing), and as an animation it would keep the animation clock (and the
// panel) awake at the full frame rate forever. A due step waits up to one
// more step for a repaint of its window to join (the panel repaints for new
// readings several times a second), as a repaint pass costs far more than
// the dot. While the animation clock runs for others, the dot steps on its
// frames instead: a timer of its own would wake the program in between.
class LivePulseDot : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDiameter = 5;

    explicit LivePulseDot(QWidget* parent = nullptr);

    // False when created; true once the pulse has started.
    bool on() const { return m_on; }
    // 0 small and dim, 1 swollen and glowing.
    double pulse() const { return m_pulse; }
    bool isPulsing() const { return m_steps.isActive() || !m_frameConnections.isEmpty(); }
    // The pulse `seconds` after the swelling began.
    static double pulseAt(double seconds);

    double dotScale() const { return 1.0 + 0.35 * m_pulse; }
    double glowOpacity() const { return 0.2 + 0.7 * m_pulse; }
    double glowRadius() const { return 4.0 * m_pulse; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pulse drawn in `kLooks` looks, from small and dim to swollen.
    static constexpr int kLooks = 16;
    static int lookOf(double pulse);
    void step();
    // Steps on the animation clock's frames while it runs, on the dot's own timer while not.
    void followFrames();
    void stopFollowingFrames();

    bool m_on = false;
    double m_pulse = 0;
    QBasicTimer m_steps;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceStep;
    QList<QMetaObject::Connection> m_frameConnections;
    bool m_stepDue = false;
    // The window whose repaints a due step joins.
    QPointer<QWidget> m_window;
    std::array<QPixmap, kLooks> m_looks;
    QColor m_looksColor;
    qreal m_looksRatio = 0;
    int m_shownLook = -1;
};

}  // namespace vantle
