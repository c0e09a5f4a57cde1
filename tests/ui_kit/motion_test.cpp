/*
 * Checks the motion layer from the spring's equation up to pixels on a window. The curve cases
 * call static functions and leave no state behind, while the `Animations` cases flip two static
 * switches, animations enabled and the macOS 26 flag, which the fixture sets back after them. With
 * animations off a press or a pulse reaches its end state at once, so exact numbers and colours
 * can be compared. With them on, the cases spin the event loop until a state is reached and do not
 * rely on how long that takes.
 */
#include "foundation/vantle_platform.h"
#include "settings/theme_palette.h"
#include "ui_kit/animation_frame_clock.h"
#include "ui_kit/live_pulse_dot.h"
#include "ui_kit/soft_press_style.h"
#include "ui_kit/vantle_motion.h"

#include "support/event_loop.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vantle {
namespace {

// Velocity and acceleration are taken as finite differences, so the response is held to the
// differential equation itself and not to a copy of its closed form.
TEST(VantleMotion, SpringIsADampedSpringStepResponse) {
    // x'' + 2ζω x' + ω²(x − 1) = 0 with ω = 2π / 0.34 s and ζ = 0.86, from rest at 0.
    const double w = 2 * std::numbers::pi / 0.34;
    const double zeta = 0.86;
    const double h = 1e-4;
    auto x = VantleMotion::springStepResponse;
    EXPECT_NEAR(x(0), 0, 1e-12);
    // Here ω²h/2 is about 0.017, half of the 0.034 allowed, while a start at speed ω would give
    // about 18.5.
    EXPECT_NEAR((x(h) - x(0)) / h, 0, w * w * h);  // starts at rest: x(h) is about ω²h²/2
    for (double t : {0.02, 0.1, 0.2, 0.35}) {
        const double velocity = (x(t + h) - x(t - h)) / (2 * h);
        const double acceleration = (x(t + h) - 2 * x(t) + x(t - h)) / (h * h);
        // ω² is about 341, so the tolerance of 1.0 is roughly 0.3% of the restoring term at the
        // start and leaves room for the error of the differences.
        EXPECT_NEAR(acceleration + 2 * zeta * w * velocity + w * w * (x(t) - 1), 0, 1.0) << t;
    }
    // Lightly under-damped: a small overshoot, then settled.
    double peak = 0;
    // For ζ = 0.86 the overshoot is exp(−ζπ/√(1−ζ²)), about 0.005, at about 0.33 s. The peak of
    // about 1.005 therefore lies between the two bounds, and steps of 1 ms are fine enough to find
    // it.
    for (double t = 0; t < 1; t += 0.001) peak = std::max(peak, x(t));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);

    const auto& spring = VantleMotion::spring();
    EXPECT_EQ(spring.curve.type(), QEasingCurve::Custom);
    // The peak comes at about 333 ms and still has to die down, so the animation must last longer
    // than the 340 ms period.
    EXPECT_GT(spring.durationMs, 340);
    EXPECT_LT(spring.durationMs, 700);
    // Both ends are compared exactly, since an animation has to start and land on its own values
    // although the response only approaches 1.
    EXPECT_EQ(spring.curve.valueForProgress(0), 0);
    EXPECT_EQ(spring.curve.valueForProgress(1), 1);
    // Just before the end the curve must already be this close to 1, or the exact last value would
    // show as a jump.
    for (double p = 0.999; p < 1; p += 0.0002) EXPECT_NEAR(spring.curve.valueForProgress(p), 1, 0.001);
    // Progress is a share of `durationMs`, so 0.25 has to match the response at a quarter of that
    // time, in seconds.
    EXPECT_NEAR(spring.curve.valueForProgress(0.25), x(0.25 * spring.durationMs / 1000.0), 1e-3);
}

// Points beside the diagonal tell the shapes apart: below it at 0.2 and above it at 0.8 is a slow
// start and a slow end, above it already at 0.2 is a fast start.
TEST(VantleMotion, EaseCurves) {
    const auto& smooth = VantleMotion::smooth();
    EXPECT_EQ(smooth.durationMs, 420);
    EXPECT_NEAR(smooth.curve.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(smooth.curve.valueForProgress(0.2), 0.2);
    EXPECT_GT(smooth.curve.valueForProgress(0.8), 0.8);
    const auto& quick = VantleMotion::quick();
    EXPECT_EQ(quick.durationMs, 200);
    EXPECT_GT(quick.curve.valueForProgress(0.2), 0.2);
    EXPECT_NEAR(quick.curve.valueForProgress(1), 1, 1e-6);
}

class Animations : public ::testing::Test {
protected:
    // The switches outlive a test, and googletest runs this after a failed ASSERT too, so one case
    // cannot change the next. It sets fixed values and does not restore what was there before.
    void TearDown() override {
        VantleMotion::setAnimationsEnabled(true);
        VantlePlatform::setIsMacOS26OrLater(false);
    }
};

TEST_F(Animations, AnimateJumpsWhenAnimationsAreOff) {
    QObject owner;
    std::vector<double> applied;
    const auto apply = [&](double value) { applied.push_back(value); };
    VantleMotion::setAnimationsEnabled(false);
    // With animations off the end value is applied once, before the call returns, and there is no
    // animation object to hand back.
    EXPECT_EQ(VantleMotion::animate(&owner, 0, 1, VantleMotion::smooth(), apply), nullptr);
    EXPECT_EQ(applied, std::vector<double>{1});

    VantleMotion::setAnimationsEnabled(true);
    applied.clear();
    QAbstractAnimation* running = VantleMotion::animate(&owner, 1, 0, VantleMotion::quick(), apply);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->duration(), 200);
    // As a child of the owner the animation is deleted with it.
    EXPECT_EQ(running->parent(), &owner);
    ASSERT_TRUE(test::spinUntil([&] { return !applied.empty() && applied.back() == 0.0; }));
    // Read from the back the values must ascend, which means that none rises on the way down from
    // 1 to 0.
    EXPECT_TRUE(std::is_sorted(applied.rbegin(), applied.rend())) << "eases from 1 down to 0";
    EXPECT_GT(applied.size(), 2u) << "through values in between";
}

// A button that paints itself solid, so the effect's drawing can be read back.
class SolidButton : public QAbstractButton {
public:
    SolidButton() { resize(100, 100); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// What the window shows once painted, through its real paint path.
QImage onScreen(QWidget& window) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    // RGB32 makes each pixel opaque, so it can be compared with a `qRgb` value directly.
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Draws the children but not the window background, so pixels the widget leaves alone stay
// transparent and alpha shows what it painted.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(Animations, SoftPressShrinksAndFadesWhilePressed) {
    VantleMotion::setAnimationsEnabled(false);
    // A red button on a blue window, so what shows through is known.
    QWidget window;
    window.resize(100, 100);
    QPalette blue = window.palette();
    blue.setColor(QPalette::Window, Qt::blue);
    window.setPalette(blue);
    window.setAutoFillBackground(true);
    auto* button = new SolidButton;
    button->setParent(&window);
    SoftPressStyle* style = SoftPressStyle::apply(button);
    window.show();
    EXPECT_EQ(button->graphicsEffect(), nullptr) << "at rest the button is drawn as it is";

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(style->scale(), 0.97);
    EXPECT_DOUBLE_EQ(style->opacity(), 0.88);
    const QImage pressed = onScreen(window);
    // At opacity 0.88 the red is about 224 and the blue behind it shows through at about 31.
    EXPECT_NEAR(qRed(pressed.pixel(50, 50)), 0.88 * 255, 3);
    EXPECT_NEAR(qBlue(pressed.pixel(50, 50)), 0.12 * 255, 3);
    // Scaled by 0.97 about its centre, the 100-point button covers 1.5 to 98.5, which leaves the
    // corner pixels to the blue window.
    EXPECT_EQ(pressed.pixel(0, 0), qRgb(0, 0, 255));  // 1.5 points inside the corner
    EXPECT_EQ(pressed.pixel(99, 99), qRgb(0, 0, 255));

    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(style->scale(), 1.0);
    EXPECT_DOUBLE_EQ(style->opacity(), 1.0);
    const QImage released = onScreen(window);
    EXPECT_EQ(released.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(released.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(button->graphicsEffect(), nullptr);
}

TEST_F(Animations, SoftPressEasesBackAfterRelease) {
    SolidButton button;
    SoftPressStyle* style = SoftPressStyle::apply(&button);
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // The press has to be complete before the release, so that the way back starts from exactly 1.
    ASSERT_TRUE(test::spinUntil([&] { return style->pressAmount() == 1.0; }));
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(style->pressAmount(), 1.0);  // not yet: it eases back
    ASSERT_TRUE(test::spinUntil([&] { return style->pressAmount() < 1.0 && style->pressAmount() > 0.0; }, 10000));
    EXPECT_TRUE(test::spinUntil([&] { return style->pressAmount() == 0.0; }, 10000));
    EXPECT_DOUBLE_EQ(style->scale(), 1.0);
}

TEST_F(Animations, PulseDotSwellsAndGlowsOnScreen) {
    VantleMotion::setAnimationsEnabled(false);
    LivePulseDot dot;
    EXPECT_FALSE(dot.on());
    EXPECT_EQ(dot.dotScale(), 1.0);
    dot.show();
    // Showing the dot turns it on, and with animations off it stands at the top of its pulse:
    // scale 1.35 with full glow.
    EXPECT_TRUE(dot.on());
    EXPECT_DOUBLE_EQ(dot.dotScale(), 1.35);
    EXPECT_DOUBLE_EQ(dot.glowOpacity(), 0.9);
    EXPECT_DOUBLE_EQ(dot.glowRadius(), 4.0);
    const QImage image = rendered(dot);
    EXPECT_EQ(image.pixelColor(8, 8).rgb(), ThemePalette::green().rgb());
    // At 1.35 the dot is 6.75 points across and ends about 3.4 from its centre, so alpha five rows
    // below the sampled centre can only be glow.
    EXPECT_GT(qAlpha(image.pixel(8, 13)), 0);  // glow beyond the 5-point dot
}

TEST(PulseDotCycle, SwellsOverOnePeriodAndShrinksOverTheNext) {
    struct Case {
        double seconds;
        double pulse;
    };
    // One way takes 1.05 s: 0.525 is half way up, 1.575 half way down, 2.1 is the bottom again and
    // 3.15 the top of the next cycle. A time before the start gives 0.
    const Case cases[] = {{0, 0}, {0.525, 0.5}, {1.05, 1}, {1.575, 0.5}, {2.1, 0}, {3.15, 1}, {-1, 0}};
    for (const Case& c : cases) EXPECT_NEAR(LivePulseDot::pulseAt(c.seconds), c.pulse, 1e-9) << c.seconds;
    EXPECT_LT(LivePulseDot::pulseAt(0.2), 0.2) << "it eases in";
    EXPECT_GT(LivePulseDot::pulseAt(0.85), 0.8) << "and out";
}

TEST_F(Animations, PulseDotKeepsPulsingWhileShown) {
    LivePulseDot dot;
    dot.show();
    EXPECT_TRUE(dot.isPulsing());
    ASSERT_TRUE(test::spinUntil([&] { return dot.pulse() > 0.9; }, 10000));
    ASSERT_TRUE(test::spinUntil([&] { return dot.pulse() < 0.1; }, 10000));
    // The second rise shows that the pulse repeats; one swell and one shrink would already pass
    // the two waits above.
    ASSERT_TRUE(test::spinUntil([&] { return dot.pulse() > 0.9; }, 10000));
    dot.hide();
    EXPECT_FALSE(dot.isPulsing());
    dot.show();
    EXPECT_TRUE(dot.isPulsing());
}

// Counts the timer events a widget receives.
class TimerEvents : public QObject {
public:
    explicit TimerEvents(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++count;
        // Returning false passes the event on, so counting does not keep the dot from stepping.
        return false;
    }
};

TEST_F(Animations, PulseDotStepsOnTheAnimationClockWhileItRunsAndOnItsOwnTimerOtherwise) {
    AnimationFrameClock::install();
    LivePulseDot dot;
    dot.show();
    const TimerEvents timers(&dot);
    // This animation has no link to the dot; it is there to keep the animation clock running, long
    // enough to collect the steps below.
    QVariantAnimation other;
    other.setStartValue(0.0);
    other.setEndValue(1.0);
    other.setDuration(4000);
    other.start();
    ASSERT_TRUE(test::spinUntil([] { return AnimationFrameClock::instance()->isRunning(); }));
    // Taken once the clock runs, since the dot may have used its own timer until then.
    const int timersBefore = timers.count;
    QList<double> steps;
    // Only a changed pulse is added, so five entries mean that the dot really moved while the
    // count of timer events stood still.
    ASSERT_TRUE(test::spinUntil([&] {
        if (steps.isEmpty() || steps.last() != dot.pulse()) steps.append(dot.pulse());
        return steps.size() >= 5;
    }));
    EXPECT_EQ(timers.count, timersBefore) << "no timer of its own while frames come";
    EXPECT_TRUE(dot.isPulsing());

    other.stop();
    ASSERT_TRUE(test::spinUntil([] { return !AnimationFrameClock::instance()->isRunning(); }));
    const double still = dot.pulse();
    // Both conditions are needed: a timer event alone would not show that the pulse moved.
    EXPECT_TRUE(test::spinUntil([&] { return timers.count > timersBefore && dot.pulse() != still; }))
        << "its own timer steps it once the clock stops";
}

TEST_F(Animations, PulseDotStaysStillWhereThePlatformSaysSo) {
    VantlePlatform::setIsMacOS26OrLater(true);
    LivePulseDot dot;
    dot.show();
    test::spinFor(50);
    // This differs from animations being off, where a shown dot is on and stands swollen with its
    // glow. Here it is not on at all.
    EXPECT_FALSE(dot.on());
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_EQ(dot.dotScale(), 1.0);
    EXPECT_EQ(dot.glowRadius(), 0.0);
    const QImage image = rendered(dot);
    EXPECT_EQ(image.pixelColor(8, 8).rgb(), ThemePalette::green().rgb());
    // At scale 1.0 the dot ends 2.5 points from its centre, so four rows below is outside it.
    EXPECT_EQ(qAlpha(image.pixel(8, 12)), 0);  // no glow past the dot
}

}  // namespace
}  // namespace vantle
