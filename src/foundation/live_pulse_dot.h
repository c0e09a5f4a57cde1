#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractAnimation;

namespace vantle {

// The small green dot beside live readings: a 5-point circle that, while on
// screen, swells to 1.35 times its size with a glow and shrinks again, every
// 1.05 s, for as long as it is shown. Where the platform flag says so it stays
// small and without glow.
class LivePulseDot : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double pulse READ pulse WRITE setPulse)
public:
    static constexpr double kDiameter = 5;

    explicit LivePulseDot(QWidget* parent = nullptr);

    // False when created; true once the pulse has started.
    bool on() const { return m_on; }
    // 0 small and dim, 1 swollen and glowing.
    double pulse() const { return m_pulse; }
    void setPulse(double value);
    bool isPulsing() const;

    double dotScale() const { return 1.0 + 0.35 * m_pulse; }
    double glowOpacity() const { return 0.2 + 0.7 * m_pulse; }
    double glowRadius() const { return 4.0 * m_pulse; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_on = false;
    double m_pulse = 0;
    // The pulse last repainted for.
    double m_paintedPulse = 0;
    QPointer<QAbstractAnimation> m_animation;
};

}  // namespace vantle
