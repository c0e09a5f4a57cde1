#include "foundation/live_pulse_dot.h"

#include "foundation/theme_palette.h"
#include "foundation/vantle_motion.h"
#include "foundation/vantle_platform.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QSequentialAnimationGroup>

#include <cmath>

namespace vantle {
namespace {

constexpr double kPulseSeconds = 1.05;
// Room for the swollen dot and its widest glow.
constexpr int kSide = 16;

QPropertyAnimation* pulseStep(LivePulseDot* dot, double from, double to) {
    const VantleMotion::Animation motion = VantleMotion::easeInOut(kPulseSeconds);
    auto* step = new QPropertyAnimation(dot, "pulse");
    step->setStartValue(from);
    step->setEndValue(to);
    step->setDuration(motion.durationMs);
    step->setEasingCurve(motion.curve);
    return step;
}

}  // namespace

LivePulseDot::LivePulseDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize LivePulseDot::sizeHint() const { return {kSide, kSide}; }

void LivePulseDot::setPulse(double value) {
    m_pulse = value;
    // A 5-point dot shows about a dozen distinct steps of its swell: repaint at
    // those, and at both ends, rather than on every animation frame.
    constexpr double kVisibleStep = 0.08;
    if (std::abs(value - m_paintedPulse) < kVisibleStep && value != 0 && value != 1) return;
    m_paintedPulse = value;
    update();
}

bool LivePulseDot::isPulsing() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }

void LivePulseDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (VantlePlatform::isMacOS26OrLater() || isPulsing()) return;
    m_on = true;
    if (!VantleMotion::animationsEnabled()) {
        setPulse(1);
        return;
    }
    // Swell, then shrink again, for as long as the dot is on screen.
    auto* cycle = new QSequentialAnimationGroup(this);
    cycle->addAnimation(pulseStep(this, m_pulse, 1));
    cycle->addAnimation(pulseStep(this, 1, 0));
    cycle->setLoopCount(-1);
    m_animation = cycle;
    cycle->start(QAbstractAnimation::DeleteWhenStopped);
}

void LivePulseDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to draw: no reason to keep waking up.
    if (m_animation) m_animation->stop();
}

void LivePulseDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = kDiameter / 2 * dotScale();
    QColor green = ThemePalette::green();
    if (glowRadius() > 0) {
        QRadialGradient glow(centre, radius + glowRadius());
        QColor inner = green;
        inner.setAlphaF(float(glowOpacity()));
        QColor outer = green;
        outer.setAlphaF(0);
        glow.setColorAt(radius / (radius + glowRadius()), inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + glowRadius(), radius + glowRadius());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(green);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace vantle
