#pragma once

#include <QEasingCurve>

#include <functional>

class QAbstractAnimation;
class QObject;

namespace vantle {

// The views' shared animations. A process-wide switch turns every animation
// off (tests): animate() then sets the end value at once.
class VantleMotion {
public:
    struct Animation {
        QEasingCurve curve;
        int durationMs = 0;
    };

    VantleMotion() = delete;

    // A damped spring: response 0.34 s, damping fraction 0.86, run until it
    // has settled to within 0.1 % of its target.
    static const Animation& spring();
    static const Animation& smooth();  // ease in and out, 0.42 s
    static const Animation& quick();   // ease out, 0.2 s
    static Animation easeInOut(double seconds);
    static Animation easeOut(double seconds);

    // The spring's step response (0 at rest, 1 at the target) after `seconds`.
    static double springStepResponse(double seconds);

    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    // Runs `apply` on every frame with a value eased from `from` to `to`. The
    // animation belongs to `owner` and deletes itself when done. Without
    // animations `apply(to)` runs at once and no animation is returned.
    // (A plain function per frame: the panel runs dozens of these at once,
    // and a property animation's variants and property look-ups cost more
    // than the values they carry.)
    static QAbstractAnimation* animate(QObject* owner, double from, double to, const Animation& animation,
                                       std::function<void(double)> apply);
};

}  // namespace vantle
