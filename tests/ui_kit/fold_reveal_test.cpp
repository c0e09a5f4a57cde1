// The fold over a block of known height, frame by frame on a stepped clock,
// on the spring sliding from the top edge and on an ease in place: its height,
// the block's place and fade follow the motion, the block is laid out once,
// and at rest it is the block's height or nothing with nothing left running.
#include "ui_kit/fold_reveal.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/stepped_animation_clock.h"
#include "support/view_test_support.h"

#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

// Content that asks for a given height and notes every size it is given.
class Block : public QWidget {
public:
    explicit Block(int height) : m_height(height) {}
    void setWantedHeight(int height) {
        m_height = height;
        updateGeometry();
    }
    int wantedHeight() const { return m_height; }
    QSize sizeHint() const override { return {100, m_height}; }
    QList<QSize> sizes;

protected:
    void resizeEvent(QResizeEvent*) override { sizes.append(size()); }

private:
    int m_height;
};

struct FoldCase {
    const char* name;
    const VantleMotion::Animation& (*motion)();
    FoldReveal::Entry entry;
    bool overshoots;
};

void PrintTo(const FoldCase& fold, std::ostream* out) { *out << fold.name; }

const FoldCase kCases[] = {
    {"SpringFromTheTopEdge", &VantleMotion::spring, FoldReveal::Entry::fromTopEdge, true},
    {"SmoothInPlace", &VantleMotion::smooth, FoldReveal::Entry::inPlace, false},
};

// A column: a strip, the fold holding a 100-point block, a strip below it.
class FoldRevealTest : public ::testing::TestWithParam<FoldCase> {
protected:
    static constexpr int kTop = 20;

    void SetUp() override {
        VantleMotion::setAnimationsEnabled(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* top = new QWidget;
        top->setFixedHeight(kTop);
        column->addWidget(top);
        fold = new FoldReveal(motion(), GetParam().entry);
        fold->setContent(block);
        column->addWidget(fold);
        below = new QWidget;
        below->setFixedHeight(20);
        column->addWidget(below);
        column->addStretch(1);
        page.resize(200, 400);
        page.show();
        test::settleLayouts();
    }
    void TearDown() override { VantleMotion::setAnimationsEnabled(true); }

    const VantleMotion::Animation& motion() const { return GetParam().motion(); }
    // The window's layouts have placed the fold.
    void laidOut() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
    double fade() const {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(block->graphicsEffect());
        return effect ? effect->opacity() : -1;
    }

    // Steps until the fold rests, checking every frame against the motion
    // from `from` to `to` (openness) that has run `frame` frames so far;
    // returns the frames it took.
    int runFrames(double from, double to, int frame = 0) {
        const int first = frame;
        while (fold->isMoving()) {
            if (frame > 100 || !clock.step()) return -1;
            laidOut();
            ++frame;
            if (!fold->isMoving()) break;
            const double progress = std::min(
                1.0, double(frame * test::SteppedAnimationClock::kFrameMs) / motion().durationMs);
            const double openness = from + (to - from) * motion().curve.valueForProgress(progress);
            const int tall = block->wantedHeight();
            SCOPED_TRACE(frame);
            EXPECT_NEAR(fold->openness(), openness, 0.015);
            EXPECT_NEAR(fold->height(), std::max(0.0, fold->openness() * tall), 1);
            EXPECT_EQ(below->y(), kTop + fold->height()) << "what lies below follows";
            EXPECT_FALSE(block->isHidden());
            // The block keeps its size; in place it stays at the top, sliding its bottom is the fold's.
            EXPECT_EQ(block->size(), QSize(200, tall));
            if (GetParam().entry == FoldReveal::Entry::fromTopEdge) {
                EXPECT_NEAR(block->geometry().bottom(), fold->height() - 1, 1);
            } else {
                EXPECT_EQ(block->y(), 0);
            }
            EXPECT_NEAR(fade(), std::clamp(fold->openness(), 0.0, 1.0), 1e-9);
        }
        return frame - first;
    }

    // At rest: the block's height or nothing, and nothing of the fold runs.
    void expectRestingAt(bool open) {
        test::settleLayouts();
        const int tall = block->wantedHeight();
        EXPECT_FALSE(fold->isMoving());
        EXPECT_EQ(fold->openness(), open ? 1 : 0);
        EXPECT_EQ(below->y(), kTop + (open ? tall : 0));
        EXPECT_EQ(block->isHidden(), !open) << "folded content is hidden";
        if (open) EXPECT_EQ(block->geometry(), QRect(0, 0, 200, tall));
        EXPECT_EQ(block->graphicsEffect(), nullptr) << "no effect at rest";
        EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); })) << "the frames stop";
        // A finished motion deletes itself later; the stepped frames ran outside any event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(fold->findChildren<QAbstractAnimation*>().isEmpty()) << "no motion left";
    }

    test::SteppedAnimationClock clock;
    QWidget page;
    FoldReveal* fold = nullptr;
    Block* block = new Block(100);
    QWidget* below = nullptr;
};

TEST_P(FoldRevealTest, FollowsItsMotionFrameByFrameThenRestsWithNothingRunning) {
    expectRestingAt(false);
    QSignalSpy settled(fold, &FoldReveal::settled);
    double low = 0;
    double high = 0;
    QObject::connect(fold, &FoldReveal::opennessChanged, [&](double openness) {
        low = std::min(low, openness);
        high = std::max(high, openness);
    });
    block->sizes.clear();
    // As many frames as the motion lasts, both ways alike.
    const int frames = int(std::ceil(double(motion().durationMs) / test::SteppedAnimationClock::kFrameMs));
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        fold->setOpen(open);
        EXPECT_TRUE(fold->isMoving());
        EXPECT_FALSE(block->isHidden()) << "shown for its first frame";
        EXPECT_NEAR(fade(), open ? 0 : 1, 1e-9) << "faded from the first frame drawn";
        EXPECT_NEAR(runFrames(open ? 0 : 1, open ? 1 : 0), frames, 1);
        expectRestingAt(open);
        // Asked for the state it is in, it starts nothing.
        fold->setOpen(open);
        EXPECT_FALSE(fold->isMoving());
        EXPECT_TRUE(fold->findChildren<QAbstractAnimation*>().isEmpty());
    }
    EXPECT_EQ(settled.count(), 2);
    // Laid out once, at its full size: the frames move only the fold and what is below.
    EXPECT_LE(block->sizes.size(), 1);
    for (const QSize& size : block->sizes) EXPECT_EQ(size, QSize(200, 100));
    EXPECT_EQ(high > 1, GetParam().overshoots);
    EXPECT_EQ(low < 0, GetParam().overshoots);
}

TEST_P(FoldRevealTest, TurnedBackMidwayItCarriesOnFromWhereItStands) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        // From rest at the other end.
        VantleMotion::setAnimationsEnabled(false);
        fold->setOpen(!open);
        VantleMotion::setAnimationsEnabled(true);
        QSignalSpy settled(fold, &FoldReveal::settled);
        fold->setOpen(open);
        // About 0.15 s in: well under way, far from the end.
        for (int frame = 0; frame < 150 / test::SteppedAnimationClock::kFrameMs; ++frame) ASSERT_TRUE(clock.step());
        laidOut();
        const double standing = fold->openness();
        ASSERT_GT(standing, 0.05);
        ASSERT_LT(standing, 0.95);
        fold->setOpen(!open);
        EXPECT_DOUBLE_EQ(fold->openness(), standing) << "no jump to either end";
        EXPECT_TRUE(fold->isMoving());
        EXPECT_GT(runFrames(standing, open ? 0 : 1), 0);
        expectRestingAt(!open);
        EXPECT_EQ(settled.count(), 1) << "the motion turned back never came to rest";
    }
}

TEST_P(FoldRevealTest, OpenItFollowsItsContentAndOffScreenItLandsAtOnce) {
    VantleMotion::setAnimationsEnabled(false);
    fold->setOpen(true);
    expectRestingAt(true);
    // Content that grows while open takes the fold with it.
    block->setWantedHeight(150);
    expectRestingAt(true);

    VantleMotion::setAnimationsEnabled(true);
    page.hide();
    QSignalSpy settled(fold, &FoldReveal::settled);
    for (const bool open : {false, true}) {
        fold->setOpen(open);
        EXPECT_FALSE(fold->isMoving());
        EXPECT_EQ(fold->openness(), open ? 1 : 0);
        EXPECT_EQ(block->isHidden(), !open);
    }
    EXPECT_EQ(settled.count(), 2);
}

TEST_P(FoldRevealTest, NewContentTakesTheOldOnesPlaceAndFadesWithTheFold) {
    fold->setOpen(true);
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(clock.step());
    const double standing = fold->openness();
    const QPointer<Block> old = block;
    block = new Block(60);
    fold->setContent(block);
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(block->isHidden());
    EXPECT_NEAR(fade(), std::clamp(standing, 0.0, 1.0), 1e-9) << "joins the fade where it stands";
    EXPECT_GT(runFrames(0, 1, 5), 0);
    expectRestingAt(true);
    fold->setContent(nullptr);
    test::settleLayouts();
    EXPECT_EQ(below->y(), kTop);
}

INSTANTIATE_TEST_SUITE_P(Motions, FoldRevealTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantle
