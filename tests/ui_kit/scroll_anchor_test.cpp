/*
 * Checks that a held widget stays at the top of a scroll area while the page around it changes
 * height, and that any other scroll ends the hold or the glide. The base fixture builds the page
 * and holds its third block; the glide fixture releases that hold and starts from the top. Layout
 * changes arrive through the event loop, so the cases drain it before they compare the bar with a
 * block's position.
 */
#include "ui_kit/scroll_anchor.h"

#include "support/event_loop.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vantle {
namespace {

// A column of fixed-height blocks in a short scroll area; the third is held.
class ScrollAnchorTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(200, 150);
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        for (int i = 0; i < 6; ++i) {
            auto* block = new QWidget(page);
            block->setFixedHeight(100);
            column->addWidget(block);
            blocks.append(block);
        }
        area.setWidget(page);
        area.show();
        // The layout has to be done before the anchor is made, or the held block would not have
        // its real position yet.
        ASSERT_TRUE(test::drainMainThread());
        anchor = new ScrollAnchor(&area);
        anchor->hold(blocks[2]);
    }
    QScrollBar* bar() { return area.verticalScrollBar(); }
    // Measured in the page and not in the viewport, so it does not depend on the scroll position
    // and equals the bar value that puts the block at the top.
    int heldTop() { return blocks[2]->mapTo(area.widget(), QPoint(0, 0)).y(); }

    QScrollArea area;
    QList<QWidget*> blocks;
    ScrollAnchor* anchor = nullptr;
};

TEST_F(ScrollAnchorTest, TheHeldWidgetStaysAtTheTopAsBlocksAboveItGrowAndShrink) {
    EXPECT_EQ(bar()->value(), heldTop());
    // The steps are +240, −320 and +80, so the page moves both ways and ends at its first height.
    for (int height : {340, 20, 100}) {
        blocks[0]->setFixedHeight(height);
        ASSERT_TRUE(test::drainMainThread());
        EXPECT_EQ(bar()->value(), heldTop()) << "above it " << height;
    }
}

TEST_F(ScrollAnchorTest, AnyOtherScrollLetsGo) {
    // The hold is gone as soon as the value changes, and the 240 points added above then leave the
    // bar at 30.
    bar()->setValue(30);
    EXPECT_EQ(anchor->held(), nullptr);
    blocks[0]->setFixedHeight(340);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(bar()->value(), 30);
}

TEST_F(ScrollAnchorTest, NearTheEndItStopsAtTheLastPositionAndFollowsWhenThereIsRoom) {
    // The last block is 100 high in a view of about 150, so its top cannot reach the top of the
    // view and the bar stops at its maximum.
    anchor->hold(blocks[5]);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    blocks[4]->setFixedHeight(10);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(anchor->held(), blocks[5]) << "held while the page ends below it";
    anchor->hold(blocks[3]);
    blocks[5]->setFixedHeight(600);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(bar()->value(), blocks[3]->mapTo(area.widget(), QPoint(0, 0)).y());
}

// A glide long enough that the test acts while it runs.
class ScrollAnchorGlideTest : public ScrollAnchorTest {
protected:
    void SetUp() override {
        ScrollAnchorTest::SetUp();
        animated = VantleMotion::animationsEnabled();
        VantleMotion::setAnimationsEnabled(true);
        anchor->release();
        // From 0, any value above it shows that a glide has begun to move the page.
        bar()->setValue(0);
    }
    void TearDown() override { VantleMotion::setAnimationsEnabled(animated); }
    int topOf(int block) { return blocks[block]->mapTo(area.widget(), QPoint(0, 0)).y(); }

    const VantleMotion::Animation slow = VantleMotion::easeInOut(2);
    bool animated = false;
};

TEST_F(ScrollAnchorGlideTest, EndsOnTheWidgetWhereverItMovedAndHoldsIt) {
    anchor->glideTo(blocks[3], slow);
    ASSERT_TRUE(test::spinUntil([&] { return bar()->value() > 0; }));
    // Block 3 moves down by 160 during the glide, so a target fixed at the start would end 160
    // short.
    blocks[0]->setFixedHeight(260);  // a block above grows under way
    ASSERT_TRUE(test::spinUntil([&] { return !anchor->isGliding(); }, 10000));
    EXPECT_EQ(bar()->value(), topOf(3));
    EXPECT_EQ(anchor->held(), blocks[3]);
    blocks[1]->setFixedHeight(30);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(bar()->value(), topOf(3));
}

TEST_F(ScrollAnchorGlideTest, AnyOtherScrollEndsTheGlideWhereThePageStands) {
    // A page moved back to the top while the glide ran was pulled down again by
    // its next frame: a click meant for the top landed on a card.
    for (const auto& move : std::initializer_list<std::function<void()>>{
             [&] { bar()->setValue(0); },
             [&] { anchor->glideTo(blocks[1], VantleMotion::easeInOut(0)); },
         }) {
        // The first way to interrupt is a plain scroll, the second a new glide of no length, which
        // is over when `glideTo` returns.
        anchor->glideTo(blocks[4], slow);
        ASSERT_TRUE(test::spinUntil([&] { return bar()->value() > 0; }));
        move();
        const int stood = bar()->value();
        EXPECT_FALSE(anchor->isGliding());
        // Until no frame of it can come.
        ASSERT_TRUE(test::spinUntil([&] {
            const auto running = [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; };
            // The frames come from animations that are children of the anchor, so none of them
            // running means that no late frame can move the page.
            return std::ranges::none_of(anchor->findChildren<QAbstractAnimation*>(), running);
        }));
        blocks[5]->setFixedHeight(blocks[5]->height() + 10);  // the range changes: a held anchor would act
        ASSERT_TRUE(test::drainMainThread());
        EXPECT_EQ(bar()->value(), stood);
        // The second way may leave block 1 held, so only the target that was given up is ruled
        // out.
        EXPECT_NE(anchor->held(), blocks[4]);
    }
}

}  // namespace
}  // namespace vantle
