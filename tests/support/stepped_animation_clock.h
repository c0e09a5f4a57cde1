#pragma once

#include "ui_kit/animation_frame_clock.h"

#include "support/event_loop.h"

#include <QAnimationDriver>
#include <QCoreApplication>

namespace vantle::test {

// Drives every animation of the process by hand, one frame of the program's
// frame clock per step(), for as long as it lives; it stands in for the
// frame clock when the program has installed it.
class SteppedAnimationClock : public QAnimationDriver {
public:
    static constexpr int kFrameMs = 1000 / AnimationFrameClock::kFramesPerSecond;

    SteppedAnimationClock() : m_displaced(AnimationFrameClock::instance()) {
        if (m_displaced) m_displaced->uninstall();
        install();
    }
    ~SteppedAnimationClock() override {
        uninstall();
        if (m_displaced) m_displaced->QAnimationDriver::install();
    }

    qint64 elapsed() const override { return m_elapsed; }

    // One frame, once an animation has started the clock; false when none did.
    bool step() {
        // Qt starts new animations from a queued call.
        QCoreApplication::sendPostedEvents();
        if (!spinUntil([this] { return isRunning(); })) return false;
        m_elapsed += kFrameMs;
        advance();
        return true;
    }

protected:
    void start() override {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    AnimationFrameClock* m_displaced;
    qint64 m_elapsed = 0;
};

}  // namespace vantle::test
