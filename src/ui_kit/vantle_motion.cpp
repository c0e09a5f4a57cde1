/*
 * Eases a number from one value to another and hands each frame's value to a callback. An
 * Animation pairs an easing curve with a length in milliseconds; animate() wraps both in a Tween
 * that Qt's animation clock drives. The spring takes its curve and its length from the same two
 * constants, so changing one reshapes and retimes it together.
 */
#include "ui_kit/vantle_motion.h"

#include <QAbstractAnimation>
#include <QPointF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace vantle {
namespace {

constexpr double kSpringResponse = 0.34;
constexpr double kSpringDamping = 0.86;
// The envelope of the step response falls below this share of the step here.
constexpr double kSettledWithin = 0.001;

// Read when an animation starts: switching it off leaves a Tween that is already running alone.
std::atomic<bool> animationsOn{true};

double naturalFrequency() { return 2 * std::numbers::pi / kSpringResponse; }

// Solves envelope × e^(-damping × frequency × t) = 0.001 for t. With the constants above the
// envelope is about 1.96 and the frequency about 18.5 per second, which gives about 0.477 s, so
// spring() lasts 477 ms. The damping must stay below 1, or the root is zero or not a number.
double springSettleSeconds() {
    const double envelope = 1 / std::sqrt(1 - kSpringDamping * kSpringDamping);
    return std::log(envelope / kSettledWithin) / (kSpringDamping * naturalFrequency());
}

qreal springCurve(qreal progress) {
    // At the settle time the response is only near 1; returning exactly 1 makes the last frame
    // land on the end value.
    if (progress >= 1) return 1;
    return VantleMotion::springStepResponse(progress * springSettleSeconds());
}

class Tween : public QAbstractAnimation {
public:
    Tween(QObject* owner, double from, double to, const VantleMotion::Animation& animation,
          std::function<void(double)> apply)
        : QAbstractAnimation(owner),
          m_from(from),
          m_to(to),
          m_curve(animation.curve),
          m_durationMs(animation.durationMs),
          m_apply(std::move(apply)) {}

    int duration() const override { return m_durationMs; }

protected:
    void updateCurrentTime(int ms) override {
        // The division needs a length above zero, which animate() ensures by handling the others
        // itself.
        const double progress = std::clamp(double(ms) / m_durationMs, 0.0, 1.0);
        m_apply(m_from + (m_to - m_from) * m_curve.valueForProgress(progress));
    }

private:
    double m_from;
    double m_to;
    QEasingCurve m_curve;
    int m_durationMs;
    std::function<void(double)> m_apply;
};

QEasingCurve cubicBezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

}  // namespace

double VantleMotion::springStepResponse(double seconds) {
    const double zeta = kSpringDamping;
    const double w0 = naturalFrequency();
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * w0 * seconds);
    return 1 - decay * (std::cos(wd * seconds) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * seconds));
}

VantleMotion::Animation VantleMotion::easeInOut(double seconds) {
    return {cubicBezier({0.42, 0}, {0.58, 1}), static_cast<int>(std::lround(seconds * 1000))};
}

VantleMotion::Animation VantleMotion::easeOut(double seconds) {
    return {cubicBezier({0, 0}, {0.58, 1}), static_cast<int>(std::lround(seconds * 1000))};
}

const VantleMotion::Animation& VantleMotion::spring() {
    static const Animation animation = [] {
        QEasingCurve curve;
        curve.setCustomType(springCurve);
        return Animation{curve, static_cast<int>(std::lround(springSettleSeconds() * 1000))};
    }();
    return animation;
}

const VantleMotion::Animation& VantleMotion::smooth() {
    static const Animation animation = easeInOut(0.42);
    return animation;
}

const VantleMotion::Animation& VantleMotion::quick() {
    static const Animation animation = easeOut(0.2);
    return animation;
}

void VantleMotion::setAnimationsEnabled(bool enabled) { animationsOn = enabled; }

bool VantleMotion::animationsEnabled() { return animationsOn.load(); }

QAbstractAnimation* VantleMotion::animate(QObject* owner, double from, double to, const Animation& animation,
                                          std::function<void(double)> apply) {
    if (!animationsEnabled() || animation.durationMs <= 0) {
        apply(to);
        return nullptr;
    }
    auto* running = new Tween(owner, from, to, animation, std::move(apply));
    // The returned pointer dangles once the run ends or the owner is destroyed, so whoever keeps
    // it needs a guarded pointer.
    running->start(QAbstractAnimation::DeleteWhenStopped);
    return running;
}

}  // namespace vantle
