#include "ui_kit/scroll_anchor.h"

#include "support/event_loop.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
        ASSERT_TRUE(test::drainMainThread());
        anchor = new ScrollAnchor(&area);
        anchor->hold(blocks[2]);
    }
    QScrollBar* bar() { return area.verticalScrollBar(); }
    int heldTop() { return blocks[2]->mapTo(area.widget(), QPoint(0, 0)).y(); }

    QScrollArea area;
    QList<QWidget*> blocks;
    ScrollAnchor* anchor = nullptr;
};

TEST_F(ScrollAnchorTest, TheHeldWidgetStaysAtTheTopAsBlocksAboveItGrowAndShrink) {
    EXPECT_EQ(bar()->value(), heldTop());
    for (int height : {340, 20, 100}) {
        blocks[0]->setFixedHeight(height);
        ASSERT_TRUE(test::drainMainThread());
        EXPECT_EQ(bar()->value(), heldTop()) << "above it " << height;
    }
}

TEST_F(ScrollAnchorTest, AnyOtherScrollLetsGo) {
    bar()->setValue(30);
    EXPECT_EQ(anchor->held(), nullptr);
    blocks[0]->setFixedHeight(340);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(bar()->value(), 30);
}

TEST_F(ScrollAnchorTest, NearTheEndItStopsAtTheLastPositionAndFollowsWhenThereIsRoom) {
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

}  // namespace
}  // namespace vantle
