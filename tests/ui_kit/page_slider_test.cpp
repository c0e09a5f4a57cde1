#include "ui_kit/page_slider.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The page taking the wheel it passes on is Qt's part, seen on a real X server
// (the Lab tab's test); here: what the slider keeps and what it passes on.
TEST(PageSlider, TakesTheWheelOnlyWithTheFocusAndNeverTheFocusFromIt) {
    for (const bool focused : {false, true}) {
        PageSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(50);
        slider.show();
        slider.activateWindow();
        ASSERT_TRUE(test::drainMainThread());
        // A window gives its first focusable widget the focus as it opens.
        if (focused) {
            slider.setFocus();
        } else {
            slider.clearFocus();
        }
        ASSERT_TRUE(test::spinUntil([&] { return slider.hasFocus() == focused; }));
        const QPointF at = QRectF(slider.rect()).center();
        QWheelEvent wheel(at, slider.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        EXPECT_EQ(slider.value() != 50, focused) << "focused " << focused;
        EXPECT_EQ(wheel.isAccepted(), focused) << "an ignored wheel goes on to the page";
        EXPECT_EQ(slider.hasFocus(), focused) << "the wheel gives no focus";
    }
}

}  // namespace
}  // namespace vantle
