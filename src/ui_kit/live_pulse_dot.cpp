/*
 * Draws a dot that swells and shrinks while shown, stepping at a slow pace of its own. Showing it
 * starts the timers and watches the window; steps then come from the animation clock's frames
 * while that runs and from a basic timer otherwise. A step works out the pulse from the time since
 * the start and asks for a repaint only if the rounded look differs, and painting copies a cached
 * pixmap. Hiding undoes the connections, the timer and the window's filter, so the next show can
 * start afresh.
 */
#include "ui_kit/live_pulse_dot.h"

#include "foundation/vantle_platform.h"
#include "settings/theme_palette.h"
#include "ui_kit/animation_frame_clock.h"
#include "ui_kit/vantle_motion.h"

#include <QPainter>
#include <QRadialGradient>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

constexpr double kPulseSeconds = 1.05;
constexpr int kStepsPerSwell = 10;
// 1.05 s over 10 steps gives 105 ms a step.
constexpr int kStepMilliseconds = int(kPulseSeconds * 1000 / kStepsPerSwell);
// Room for the swollen dot and its widest glow.
constexpr int kSide = 16;

// The dot and its glow at one pulse, centred in a square of `kSide`.
void drawDot(QPainter& painter, double pulse, const QColor& green) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    // At full pulse the radius is 2.5 × 1.35 = 3.375 and the glow adds 4, so 7.375 stays within
    // the 8 from centre to edge.
    const double radius = LivePulseDot::kDiameter / 2 * (1.0 + 0.35 * pulse);
    const double glowRadius = 4.0 * pulse;
    if (glowRadius > 0) {
        QRadialGradient glow(centre, radius + glowRadius);
        QColor inner = green;
        inner.setAlphaF(float(0.2 + 0.7 * pulse));
        QColor outer = green;
        outer.setAlphaF(0);
        // The glow is strongest right at the dot's edge, at full pulse 3.375 / 7.375 = 0.46 of the
        // way out, and fades to nothing at the rim.
        glow.setColorAt(radius / (radius + glowRadius), inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + glowRadius, radius + glowRadius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(green);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace

LivePulseDot::LivePulseDot(QWidget* parent) : QWidget(parent) { setFixedSize(kSide, kSide); }

QSize LivePulseDot::sizeHint() const { return {kSide, kSide}; }

double LivePulseDot::pulseAt(double seconds) {
    static const QEasingCurve easing = VantleMotion::easeInOut(kPulseSeconds).curve;
    // The phase runs from 0 to 2, and its second half is mirrored: 1.575 s gives 1.5, which eases
    // as 0.5 on the way back.
    const double phase = std::fmod(std::max(0.0, seconds), 2 * kPulseSeconds) / kPulseSeconds;
    return easing.valueForProgress(phase <= 1 ? phase : 2 - phase);
}

void LivePulseDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (VantlePlatform::isMacOS26OrLater() || isPulsing()) return;
    m_on = true;
    if (!VantleMotion::animationsEnabled()) {
        // Without animations the dot rests at its full look, and no timer or filter is set up.
        m_pulse = 1;
        update();
        return;
    }
    m_sinceStart.start();
    m_sinceStep.start();
    m_window = window();
    m_window->installEventFilter(this);
    followFrames();
}

void LivePulseDot::followFrames() {
    AnimationFrameClock* clock = AnimationFrameClock::instance();
    // The timer covers the time until the clock starts, or all of it if there is no clock.
    if (!clock || !clock->isRunning()) m_steps.start(kStepMilliseconds, this);
    if (!clock) return;
    m_frameConnections = {
        connect(clock, &QAnimationDriver::started, this,
                [this] {
                    m_steps.stop();
                    m_stepDue = false;
                }),
        connect(clock, &AnimationFrameClock::frame, this,
                [this] {
                    // Frames come faster than steps are wanted, so those in between are let pass.
                    if (m_sinceStep.elapsed() >= kStepMilliseconds) step();
                }),
        connect(clock, &QAnimationDriver::stopped, this, [this] { m_steps.start(kStepMilliseconds, this); }),
    };
}

void LivePulseDot::stopFollowingFrames() {
    for (const QMetaObject::Connection& connection : std::as_const(m_frameConnections)) disconnect(connection);
    m_frameConnections.clear();
    m_steps.stop();
}

void LivePulseDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to draw: no reason to keep waking up.
    stopFollowingFrames();
    m_stepDue = false;
    if (m_window) m_window->removeEventFilter(this);
    m_window = nullptr;
}

void LivePulseDot::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_steps.timerId()) return QWidget::timerEvent(event);
    // Nothing joined since the last tick: paint alone.
    if (m_stepDue) return step();
    m_stepDue = true;
}

bool LivePulseDot::eventFilter(QObject* watched, QEvent* event) {
    // Marked dirty now, the dot is drawn in the pass this request starts.
    if (watched == m_window && event->type() == QEvent::UpdateRequest && m_stepDue) step();
    return QWidget::eventFilter(watched, event);
}

void LivePulseDot::step() {
    m_stepDue = false;
    m_sinceStep.restart();
    // Taken from the total time and not added up, so late steps do not slow the pulse.
    m_pulse = pulseAt(m_sinceStart.elapsed() / 1000.0);
    // A step that shows the same look as the last is not drawn.
    if (lookOf(m_pulse) != m_shownLook) update();
}

// Rounds to the nearest of 16 looks: a pulse of 0.5 gives 7.5 and so look 8.
int LivePulseDot::lookOf(double pulse) { return int(std::lround(std::clamp(pulse, 0.0, 1.0) * (kLooks - 1))); }

void LivePulseDot::paintEvent(QPaintEvent*) {
    const QColor green = ThemePalette::green();
    const qreal ratio = devicePixelRatioF();
    // The cached looks hold the colour and the pixel density they were drawn with, so a change of
    // either empties them all.
    if (green != m_looksColor || ratio != m_looksRatio) {
        m_looks.fill(QPixmap());
        m_looksColor = green;
        m_looksRatio = ratio;
    }
    // Each look drawn once, then copied: a dozen of them serve every swell.
    m_shownLook = lookOf(m_pulse);
    QPixmap& look = m_looks[size_t(m_shownLook)];
    if (look.isNull()) {
        look = QPixmap(QSize(kSide, kSide) * ratio);
        look.setDevicePixelRatio(ratio);
        look.fill(Qt::transparent);
        QPainter painter(&look);
        // Drawn from the look's own value, 8 / 15 for look 8, and not from the current pulse, so
        // the cached picture does not depend on which pulse first asked for it.
        drawDot(painter, double(m_shownLook) / (kLooks - 1), green);
    }
    QPainter(this).drawPixmap(0, 0, look);
}

}  // namespace vantle
