// The fold: at rest it is its content's height or nothing; in motion it eases
// between them with the content kept at its full size, and once at rest
// nothing of it runs.
#include "ui_kit/fold_reveal.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QAbstractAnimation>
#include <QGraphicsEffect>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
    QSize sizeHint() const override { return {100, m_height}; }
    QList<QSize> sizes;

protected:
    void resizeEvent(QResizeEvent*) override { sizes.append(size()); }

private:
    int m_height;
};

// A column: a strip, the fold holding a 100-point block, a strip below it.
class FoldRevealTest : public ::testing::Test {
protected:
    static constexpr int kTop = 20;

    void SetUp() override {
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* top = new QWidget;
        top->setFixedHeight(kTop);
        column->addWidget(top);
        fold = new FoldReveal(VantleMotion::smooth());
        block = new Block(100);
        fold->setContent(block);
        column->addWidget(fold);
        below = new QWidget;
        below->setFixedHeight(20);
        column->addWidget(below);
        column->addStretch(1);
        page.resize(200, 400);
        page.show();
        ASSERT_TRUE(test::drainMainThread());
    }
    void TearDown() override { VantleMotion::setAnimationsEnabled(true); }

    // Where the strip below stands once the layouts have run: the fold's height under it.
    int foldHeight() {
        test::settleLayouts();
        return below->y() - kTop;
    }
    bool fades() const { return qobject_cast<QGraphicsOpacityEffect*>(block->graphicsEffect()); }

    QWidget page;
    FoldReveal* fold = nullptr;
    Block* block = nullptr;
    QWidget* below = nullptr;
};

TEST_F(FoldRevealTest, AtRestItIsTheContentsHeightOrNothing) {
    VantleMotion::setAnimationsEnabled(false);
    EXPECT_EQ(foldHeight(), 0);
    EXPECT_FALSE(block->isVisible()) << "folded content is hidden";
    fold->setOpen(true);
    EXPECT_EQ(foldHeight(), 100);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->geometry(), QRect(0, 0, 200, 100));
    // Content that grows while open takes the fold with it.
    block->setWantedHeight(150);
    EXPECT_EQ(foldHeight(), 150);
    EXPECT_EQ(block->height(), 150);
    fold->setOpen(false);
    EXPECT_EQ(foldHeight(), 0);
    EXPECT_FALSE(block->isVisible());
    EXPECT_FALSE(fades());
}

TEST_F(FoldRevealTest, OpeningEasesTheHeightWhileTheContentKeepsItsSize) {
    // Where the strip below stood at each of its moves.
    QList<int> moves;
    struct Mover : QObject {
        QList<int>* moves;
        QWidget* below;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Move) moves->append(below->y() - kTop);
            return false;
        }
    } mover;
    mover.moves = &moves;
    mover.below = below;
    below->installEventFilter(&mover);
    QSignalSpy settled(fold, &FoldReveal::settled);
    block->sizes.clear();

    fold->setOpen(true);
    EXPECT_TRUE(fold->isMoving());
    EXPECT_TRUE(fades()) << "the content fades in";
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }));
    EXPECT_EQ(foldHeight(), 100);
    ASSERT_GE(moves.size(), 3) << "no motion, a jump";
    for (qsizetype i = 1; i < moves.size(); ++i) EXPECT_LE(moves[i - 1], moves[i]) << "step " << i;
    EXPECT_GT(moves.first(), 0);
    EXPECT_LT(moves.first(), 100);
    // Laid out once, at its full size: the frames move only what is below.
    for (const QSize& size : block->sizes) EXPECT_EQ(size, QSize(200, 100));
    EXPECT_LE(block->sizes.size(), 1);

    // At rest nothing runs: no fade, no animation left, and asking for the
    // state it is in starts none.
    EXPECT_FALSE(fold->isMoving());
    EXPECT_FALSE(fades());
    EXPECT_TRUE(test::spinUntil([&] { return fold->findChildren<QAbstractAnimation*>().isEmpty(); }));
    fold->setOpen(true);
    EXPECT_FALSE(fold->isMoving());
    EXPECT_TRUE(fold->findChildren<QAbstractAnimation*>().isEmpty());
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(FoldRevealTest, TurnedBackMidwayItLeavesFromWhereItStands) {
    QSignalSpy settled(fold, &FoldReveal::settled);
    fold->setOpen(true);
    ASSERT_TRUE(test::spinUntil([&] { return fold->openness() > 0.3; }));
    const double midway = fold->openness();
    ASSERT_LT(midway, 1);
    fold->setOpen(false);
    EXPECT_DOUBLE_EQ(fold->openness(), midway) << "no jump to either end";
    EXPECT_TRUE(fold->isMoving());
    ASSERT_TRUE(test::spinUntil([&] { return !settled.isEmpty(); }));
    test::drainMainThread();
    EXPECT_EQ(settled.count(), 1) << "the motion turned back never came to rest";
    EXPECT_EQ(fold->openness(), 0);
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(foldHeight(), 0);
}

TEST_F(FoldRevealTest, NewContentTakesTheOldOnesPlaceAndFadesWithTheFold) {
    fold->setOpen(true);
    ASSERT_TRUE(test::spinUntil([&] { return fold->openness() > 0.2; }));
    const QPointer<Block> old = block;
    block = new Block(60);
    fold->setContent(block);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(block->isVisible());
    EXPECT_TRUE(fades()) << "joins the fade where it stands";
    ASSERT_TRUE(test::spinUntil([&] { return !fold->isMoving(); }));
    EXPECT_EQ(foldHeight(), 60);
    EXPECT_FALSE(fades());
    fold->setContent(nullptr);
    EXPECT_EQ(foldHeight(), 0);
}

// Off screen there is nothing to watch: the fold lands at once.
TEST(FoldRevealOffScreen, LandsAtOnce) {
    FoldReveal fold(VantleMotion::smooth());
    fold.setContent(new QWidget);
    QSignalSpy settled(&fold, &FoldReveal::settled);
    fold.setOpen(true);
    EXPECT_FALSE(fold.isMoving());
    EXPECT_EQ(fold.openness(), 1);
    EXPECT_EQ(settled.count(), 1);
}

}  // namespace
}  // namespace vantle
