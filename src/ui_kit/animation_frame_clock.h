#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QElapsedTimer>

namespace vantle {

// Paces every animation of the process at a fixed rate instead of the
// display's 60 frames a second. The views' animations are small and many
// (rolling numbers, bars, the live dot), each frame is a repaint pass on the
// CPU and the panel runs them after every sample: the curves and durations
// stay, drawn at the pace such small moves need. A digit rolls about a line's
// height in a fifth of a second (three or four steps) and a bar eases a few
// dozen pixels in under half a second, a quarter of the display's frames.
class AnimationFrameClock : public QAnimationDriver {
    Q_OBJECT
public:
    static constexpr int kFramesPerSecond = 15;

    // Makes the clock the process's animation driver; later calls do nothing. Main thread.
    static void install();
    static bool isInstalled();
    // The installed clock, or null.
    static AnimationFrameClock* instance();

    qint64 elapsed() const override;

Q_SIGNALS:
    // Every frame, once the animations have advanced.
    void frame();

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent* event) override;

private:
    AnimationFrameClock() = default;

    QBasicTimer m_timer;
    // Time since the clock last started, as the animation timer expects.
    QElapsedTimer m_sinceStart;
};

}  // namespace vantle
