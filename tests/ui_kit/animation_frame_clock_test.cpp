// The process-wide animation clock: it drives every animation to its end,
// also those started after the clock has stopped for lack of work.
#include "ui_kit/animation_frame_clock.h"

#include "support/event_loop.h"

#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Runs a 0.3 s animation to its end; returns the values it went through.
QList<double> run() {
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(300);
    QList<double> values;
    QObject::connect(&animation, &QVariantAnimation::valueChanged,
                     [&values](const QVariant& value) { values.append(value.toDouble()); });
    animation.start();
    EXPECT_TRUE(test::spinUntil([&] { return animation.state() == QAbstractAnimation::Stopped; }));
    return values;
}

TEST(AnimationFrameClock, DrivesAnimationsThroughTheirFramesAfterEveryPause) {
    AnimationFrameClock::install();
    AnimationFrameClock::install();  // once is enough
    ASSERT_TRUE(AnimationFrameClock::isInstalled());
    for (int round = 0; round < 2; ++round) {
        const QList<double> values = run();
        ASSERT_FALSE(values.isEmpty()) << round;
        EXPECT_DOUBLE_EQ(values.last(), 1.0) << round;
        // In between frames, not one jump to the end (a clock whose time ran on while stopped).
        EXPECT_GE(std::count_if(values.cbegin(), values.cend(), [](double v) { return v > 0 && v < 1; }), 3) << round;
        test::spinFor(200);  // nothing animates: the clock stops
    }
}

}  // namespace
}  // namespace vantle
