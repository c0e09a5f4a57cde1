/*
 * Drives Qt's animations from a timer of its own. Qt starts and stops the driver as animations
 * come and go, and each tick advances them before telling the listeners of frame.
 */
#include "ui_kit/animation_frame_clock.h"

#include <QTimerEvent>

namespace vantle {
namespace {

AnimationFrameClock* g_installed = nullptr;

}  // namespace

void AnimationFrameClock::install() {
    if (g_installed) return;
    g_installed = new AnimationFrameClock;
    g_installed->QAnimationDriver::install();
}

bool AnimationFrameClock::isInstalled() { return g_installed != nullptr; }

AnimationFrameClock* AnimationFrameClock::instance() { return g_installed; }

qint64 AnimationFrameClock::elapsed() const { return m_sinceStart.isValid() ? m_sinceStart.elapsed() : 0; }

void AnimationFrameClock::start() {
    m_sinceStart.start();
    // In whole milliseconds 1000 / 15 is 66, so the real pace is about 15.2 frames a second.
    m_timer.start(1000 / kFramesPerSecond, Qt::PreciseTimer, this);
    QAnimationDriver::start();
}

void AnimationFrameClock::stop() {
    m_timer.stop();
    QAnimationDriver::stop();
}

void AnimationFrameClock::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) return;
    advance();
    Q_EMIT frame();
}

}  // namespace vantle
