#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <QVariant>

class QObject;
class QVariantAnimation;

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

    // Animates `target`'s property to `end`; the animation deletes itself
    // when done. Without animations the value is set at once and no
    // animation is returned.
    static QVariantAnimation* animate(QObject* target, const QByteArray& property, const QVariant& end,
                                      const Animation& animation);
};

}  // namespace vantle
