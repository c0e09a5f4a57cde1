#include "ui_kit/focus_ring.h"

#include "support/event_loop.h"
#include "support/image_checks.h"
#include "support/view_test_support.h"
#include "ui_kit/keyboard_focus.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Two buttons and a picker in an active window, as Tab meets them.
class KeyboardTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        first = new MinimalButton("One", [this] { ++firstPresses; });
        second = new MinimalButton("Two", [] {});
        picker = new SegmentedPicker({"Small", "Medium", "Large"});
        picker->setCurrentIndex(1);
        row->addWidget(first);
        row->addWidget(second);
        row->addWidget(picker);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::spinUntil([&] { return window.isActiveWindow(); }));
        // A window may give its first control the focus as it opens: none has it yet.
        if (QWidget* focused = window.focusWidget()) focused->clearFocus();
    }

    void tab() {
        QTest::keyClick(&window, Qt::Key_Tab);
        ASSERT_TRUE(test::drainMainThread());
    }

    int firstPresses = 0;
    QWidget window;
    MinimalButton* first = nullptr;
    MinimalButton* second = nullptr;
    SegmentedPicker* picker = nullptr;
};

// Without a ring, the window after the first and the second Tab looked the same.
TEST_F(KeyboardTest, EachTabDrawsTheRingAroundTheFocusedControlAndAClickTakesItAway) {
    const QImage before = window.grab().toImage();
    tab();
    ASSERT_TRUE(first->hasFocus());
    ASSERT_NE(KeyboardFocus::shownRing(), nullptr);
    EXPECT_EQ(KeyboardFocus::shownRing()->target(), first);
    const QImage afterFirst = window.grab().toImage();
    tab();
    ASSERT_TRUE(second->hasFocus());
    const QImage afterSecond = window.grab().toImage();
    tab();
    ASSERT_TRUE(picker->hasFocus()) << "the picker takes the focus from Tab";
    const QImage afterPicker = window.grab().toImage();
    test::saveWidgetArtifact(&window, "focus_ring_on_picker.png");

    // All around the control: at least its outline's length.
    const int outline = 2 * (first->width() + first->height());
    EXPECT_GE(test::differingPixels(before, afterFirst), outline);
    EXPECT_GE(test::differingPixels(afterFirst, afterSecond), outline);
    EXPECT_GE(test::differingPixels(afterSecond, afterPicker), 2 * (picker->width() + picker->height()));
    // In the accent, just outside the control.
    const QPoint above = picker->geometry().topLeft() + QPoint(picker->width() / 2, -2);
    EXPECT_EQ(afterPicker.pixel(above), ViewTheme::accent().rgb());

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(KeyboardFocus::shownRing(), nullptr) << "a click hides the ring";
}

TEST_F(KeyboardTest, ReturnAndSpacePressTheFocusedButton) {
    tab();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(firstPresses, 1);
    QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(firstPresses, 2);
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(firstPresses, 3);
    QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(firstPresses, 3) << "a shortcut is no press";
}

struct ArrowCase {
    Qt::LayoutDirection direction;
    Qt::Key key;
    int selected;  // from Medium
};

// The arrows pick the segment beside (mirrored right to left), Home and End
// the ends; each pick is the user's and tells it.
TEST_F(KeyboardTest, ArrowsHomeAndEndPickASegment) {
    const ArrowCase cases[] = {
        {Qt::LeftToRight, Qt::Key_Right, 2}, {Qt::LeftToRight, Qt::Key_Left, 0}, {Qt::RightToLeft, Qt::Key_Right, 0},
        {Qt::RightToLeft, Qt::Key_Left, 2},  {Qt::LeftToRight, Qt::Key_Down, 2}, {Qt::LeftToRight, Qt::Key_Up, 0},
        {Qt::LeftToRight, Qt::Key_Home, 0},  {Qt::LeftToRight, Qt::Key_End, 2},
    };
    QSignalSpy activated(picker, &SegmentedPicker::activated);
    for (const ArrowCase& c : cases) {
        picker->setLayoutDirection(c.direction);
        picker->setCurrentIndex(1);
        activated.clear();
        QTest::keyClick(picker, c.key);
        EXPECT_EQ(picker->currentIndex(), c.selected) << c.key;
        ASSERT_EQ(activated.size(), 1) << c.key;
        EXPECT_EQ(activated.first().first().toInt(), c.selected);
    }
    // At the end nothing is picked again.
    activated.clear();
    picker->setLayoutDirection(Qt::LeftToRight);
    picker->setCurrentIndex(1);
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Right);
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_EQ(activated.size(), 1);
}

}  // namespace
}  // namespace vantle
