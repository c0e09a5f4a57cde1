/*
 * Checks which mouse sequences count as a tap and when the tap's action runs. `send` turns a step
 * into a mouse event on the widget, and the cases list steps with the taps they should give. The
 * action is put off to the event loop, so each count is read after a drain.
 */
#include "ui_kit/tap_gesture.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantle {
namespace {

enum class Step { pressInside, rightPressInside, releaseInside, releaseOutside, doubleClickInside };

void send(QWidget& target, Step step) {
    const QPoint inside = target.rect().center();
    // Qt gives a release to the widget that took the press, so a drag out still arrives at the
    // target, with a point 20 to the right of its edge.
    const QPoint outside(target.width() + 20, target.height() / 2);
    switch (step) {
    case Step::pressInside: QTest::mousePress(&target, Qt::LeftButton, {}, inside); break;
    case Step::rightPressInside: QTest::mousePress(&target, Qt::RightButton, {}, inside); break;
    case Step::releaseInside: QTest::mouseRelease(&target, Qt::LeftButton, {}, inside); break;
    case Step::releaseOutside: QTest::mouseRelease(&target, Qt::LeftButton, {}, outside); break;
    case Step::doubleClickInside: QTest::mouseDClick(&target, Qt::LeftButton, {}, inside); break;
    }
}

TEST(TapGesture, CountsPressesReleasedInsideTheWidget) {
    struct Case {
        const char* name;
        std::initializer_list<Step> steps;
        int taps;
    };
    using enum Step;
    const Case cases[] = {
        {"a click", {pressInside, releaseInside}, 1},
        {"a press dragged out before its release", {pressInside, releaseOutside}, 0},
        {"a release with no press at all", {releaseInside}, 0},
        {"the right button", {rightPressInside, releaseInside}, 0},
        // The window system hands a double click's second press over as a
        // double-click event, after a plain press or in place of one.
        {"a double click is two quick taps",
         {pressInside, releaseInside, pressInside, doubleClickInside, releaseInside},
         2},
        {"a double click without its second press", {pressInside, releaseInside, doubleClickInside, releaseInside}, 2},
        {"three clicks in a row",
         {pressInside, releaseInside, pressInside, releaseInside, pressInside, releaseInside},
         3},
    };
    // A new label and count for each case, so a press left open by one cannot pair with a release
    // in the next.
    for (const Case& c : cases) {
        QLabel label(QStringLiteral("v1.0"));
        label.resize(80, 20);
        int taps = 0;
        TapGesture::attach(&label, [&] { ++taps; });
        for (Step step : c.steps) send(label, step);
        ASSERT_TRUE(test::drainMainThread()) << c.name;
        // In the double click case the first release gives one tap. The press and the double-click
        // event that follow are a single press, so the last release makes two taps, not three.
        EXPECT_EQ(taps, c.taps) << c.name;
    }
}

// The action may open a modal alert: it runs once the release is handled, not
// inside it, and never after the widget is gone.
TEST(TapGesture, RunsAfterTheReleaseAndNotOnceTheWidgetIsGone) {
    int taps = 0;
    auto label = std::make_unique<QLabel>(QStringLiteral("v1.0"));
    label->resize(80, 20);
    TapGesture::attach(label.get(), [&] { ++taps; });
    send(*label, Step::pressInside);
    send(*label, Step::releaseInside);
    EXPECT_EQ(taps, 0) << "ran during the release";
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(taps, 1);

    send(*label, Step::pressInside);
    send(*label, Step::releaseInside);
    // The second tap's action is still waiting when the label is deleted, and it must be dropped
    // with it: the count stays at 1.
    label.reset();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace vantle
