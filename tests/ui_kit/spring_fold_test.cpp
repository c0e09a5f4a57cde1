// A fold over a block of known height, frame by frame on a stepped clock:
// its height and the block's slide and fade follow the spring, the frames
// stop once it rests, and a fold nobody sees lands at once.
#include "ui_kit/spring_fold.h"

#include "support/event_loop.h"
#include "support/stepped_animation_clock.h"
#include "support/view_test_support.h"
#include "ui_kit/vantle_motion.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

class Block : public QWidget {
public:
    QSize sizeHint() const override { return {200, tall}; }
    int tall = 120;
};

class SpringFoldTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        VantleMotion::setAnimationsEnabled(true);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        fold = new SpringFold(block, true);
        column->addWidget(fold);
        column->addStretch(1);
        window.resize(200, 400);
        window.show();
        laidOut();
    }

    // The window's layout has placed the fold.
    void laidOut() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

    double fade() const {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(block->graphicsEffect());
        return effect ? effect->opacity() : -1;
    }

    // Steps until the fold rests, checking every frame against the spring
    // from `from` to `to` (openness); returns the frames it took.
    int runFrames(double from, double to) {
        int frame = 0;
        while (fold->isMoving()) {
            if (frame > 100 || !clock.step()) return -1;
            laidOut();
            ++frame;
            if (!fold->isMoving()) break;
            const double seconds = frame * test::SteppedAnimationClock::kFrameMs / 1000.0;
            const double openness = from + (to - from) * VantleMotion::springStepResponse(seconds);
            SCOPED_TRACE(frame);
            EXPECT_NEAR(fold->openness(), openness, 0.015);
            EXPECT_NEAR(fold->height(), fold->openness() * block->tall, 1);
            // The block keeps its height and slides: its bottom is the fold's.
            EXPECT_EQ(block->height(), block->tall);
            EXPECT_NEAR(block->geometry().bottom(), fold->height() - 1, 1);
            EXPECT_NEAR(fade(), std::clamp(fold->openness(), 0.0, 1.0), 1e-9);
        }
        return frame;
    }

    test::SteppedAnimationClock clock;
    QWidget window;
    Block* block = new Block;
    SpringFold* fold = nullptr;
};

TEST_F(SpringFoldTest, ClosesAndOpensOnTheSpringFrameByFrameThenRestsWithoutFrames) {
    ASSERT_EQ(fold->height(), 120);
    EXPECT_EQ(block->geometry(), QRect(0, 0, 200, 120));

    fold->setOpen(false);
    EXPECT_TRUE(fold->isMoving());
    const int closing = runFrames(1, 0);
    // The spring rests within half a second: some fifteen frames at 30 a second.
    EXPECT_GE(closing, 12);
    EXPECT_LE(closing, 17);
    EXPECT_EQ(fold->height(), 0);
    EXPECT_TRUE(block->isHidden());
    EXPECT_EQ(block->graphicsEffect(), nullptr) << "no effect at rest";
    EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); })) << "the frames stop";

    fold->setOpen(true);
    EXPECT_FALSE(block->isHidden()) << "shown for its first frame";
    double peak = 0;
    QObject::connect(fold, &SpringFold::opennessChanged, [&peak](double openness) { peak = std::max(peak, openness); });
    const int opening = runFrames(0, 1);
    EXPECT_EQ(opening, closing);
    EXPECT_GT(peak, 1) << "the spring overshoots a little";
    EXPECT_EQ(fold->height(), 120);
    EXPECT_EQ(block->geometry(), QRect(0, 0, 200, 120));
    EXPECT_EQ(block->graphicsEffect(), nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); }));
}

TEST_F(SpringFoldTest, AReversalCarriesOnFromWhereTheFoldStands) {
    fold->setOpen(false);
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(clock.step());
    laidOut();
    const double standing = fold->openness();
    ASSERT_GT(standing, 0.05);
    ASSERT_LT(standing, 0.95);
    fold->setOpen(true);
    EXPECT_DOUBLE_EQ(fold->openness(), standing) << "no jump";
    EXPECT_FALSE(block->isHidden());
    EXPECT_GT(runFrames(standing, 1), 0);
    EXPECT_EQ(fold->height(), 120);
    EXPECT_FALSE(block->isHidden());
    EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); }));
}

TEST_F(SpringFoldTest, OpenItFollowsItsContentAndHiddenItLandsAtOnce) {
    block->tall = 150;
    block->updateGeometry();
    EXPECT_TRUE(test::spinUntil([&] {
        laidOut();
        return fold->height() == 150;
    }));
    EXPECT_EQ(block->geometry(), QRect(0, 0, 200, 150));

    window.hide();
    fold->setOpen(false);
    EXPECT_FALSE(fold->isMoving());
    EXPECT_EQ(fold->openness(), 0);
    EXPECT_TRUE(block->isHidden());
    fold->setOpen(true);
    EXPECT_FALSE(fold->isMoving());
    EXPECT_EQ(fold->openness(), 1);
}

}  // namespace
}  // namespace vantle
