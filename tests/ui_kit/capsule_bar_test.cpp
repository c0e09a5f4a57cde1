/*
 * Checks a bar's fill from the percent it is given to the pixels it paints. A percent is clamped
 * to a target fraction, and the shown fraction either jumps there or eases towards it, depending
 * on whether the owner is in view and how far the fill's edge would move. The tests read the
 * target and the shown fraction side by side to tell the two apart. The painting tests set the
 * fraction directly, so no frames have to run, and compare images pixel by pixel.
 */
#include "ui_kit/capsule_bar.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/vantle_motion.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::inf;
using test::nan;

using CapsuleBarTest = test::ViewTest;

TEST_F(CapsuleBarTest, TheFillNeverLeavesItsTrack) {
    struct Case {
        double percent;
        double fraction;
    };
    // Finite values are clamped, so 1e300 fills the bar, but NaN and both infinities count as no
    // load and give 0.
    const Case cases[] = {{0, 0},   {37.4, 0.374}, {100, 1}, {-3, 0},  {-0.0, 0},
                          {140, 1}, {1e300, 1},    {nan, 0}, {inf, 0}, {-inf, 0}};
    // Never shown, so each setPercent lands within the call and fraction() can be compared right
    // after it.
    QWidget owner;
    CapsuleBar bar(&owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_DOUBLE_EQ(CapsuleBar::fillFraction(c.percent), c.fraction);
        bar.setPercent(c.percent);
        EXPECT_DOUBLE_EQ(bar.targetFraction(), c.fraction);
        EXPECT_DOUBLE_EQ(bar.fraction(), c.fraction) << "a hidden owner shows the end at once";
    }
}

// On a shown owner a new load eases in; one that moves the fill's edge by
// less than a pixel lands at once, so a quiet core keeps the frames stopped.
TEST_F(CapsuleBarTest, OnlyAMoveOfAPixelOrMoreEasesIn) {
    VantleMotion::setAnimationsEnabled(true);
    QWidget owner;
    owner.resize(120, 12);
    CapsuleBar bar(&owner);
    // Set while the owner is still hidden, so the bar starts at rest at 0.3 and the first case
    // measures its move from there.
    bar.setPercent(30);
    owner.show();
    QImage image(owner.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        bar.paint(painter, QRectF(10, 4, 100, 4), Qt::red);  // a 100-pixel track
    }
    struct Case {
        double percent;
        bool eases;
    };
    // One percent is one pixel on this track, and each case starts where the last one landed: 30
    // to 30.6 moves 0.6 pixels, 30.6 to 29.8 moves 0.8, 29.8 to 31.5 moves 1.7. The easing case
    // has to come last, as it leaves the bar midway.
    const Case cases[] = {{30.6, false}, {29.8, false}, {31.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        bar.setPercent(c.percent);
        EXPECT_DOUBLE_EQ(bar.targetFraction(), c.percent / 100);
        EXPECT_EQ(bar.fraction() != bar.targetFraction(), c.eases);
    }
    EXPECT_TRUE(test::spinUntil([&] { return bar.fraction() == bar.targetFraction(); }, 2000));
}

// A row scrolled out of its area (below the fold of a long column) keeps
// no frames running: its bar and its rolling value land at once, and ease
// and roll again once any of it is back in view.
TEST_F(CapsuleBarTest, ABarAndARollOutOfViewLandAtOnce) {
    VantleMotion::setAnimationsEnabled(true);
    QWidget area;
    area.resize(200, 100);
    QWidget content(&area);
    content.setGeometry(0, 0, 200, 400);
    QWidget row(&content);
    row.setGeometry(0, 300, 200, 20);
    CapsuleBar bar(&row);
    RollingText value(&row);
    bar.setPercent(10);
    value.setText("10%");
    area.show();
    ASSERT_TRUE(row.isVisible());
    for (const int top : {300, 150, 100}) {
        SCOPED_TRACE(top);
        row.move(0, top);
        bar.setPercent(90);
        value.setText("90%");
        EXPECT_DOUBLE_EQ(bar.fraction(), 0.9);
        EXPECT_FALSE(value.isRolling());
        // Back to the start, so that the next round again has a real change to land.
        bar.setPercent(10);
        value.setText("10%");
    }
    // Scrolled by a pixel, so that its top line shows: it moves again.
    content.move(0, -1);
    bar.setPercent(90);
    value.setText("90%");
    EXPECT_LT(bar.fraction(), 0.9);
    EXPECT_TRUE(value.isRolling());
}

TEST_F(CapsuleBarTest, AFullBarPaintsItsTrackAndNothingBeyond) {
    QWidget owner;
    CapsuleBar bar(&owner);
    bar.setPercent(250);
    bar.setFraction(1.5);  // an easing that overshoots
    QImage image(120, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bar.paint(painter, QRectF(10, 4, 100, 4), Qt::red);
    }
    EXPECT_EQ(image.pixelColor(60, 6), QColor(Qt::red));
    // The track covers x from 10 to 110; 5 and 112 lie just beyond its two ends, where an
    // overshooting fill would show first.
    for (int x : {0, 5, 112, 119}) EXPECT_EQ(image.pixelColor(x, 6), QColor(Qt::white)) << x;
}

TEST_F(CapsuleBarTest, AMoveRepaintsEveryPixelThatChangesAndLittleElse) {
    struct Case {
        const char* name;
        QRectF track;
        double from;
        double to;
        double ratio;
    };
    const Case cases[] = {
        {"a small rise", {10, 4, 230, 4}, 0.12, 0.15, 1},
        {"a small fall, off the pixel grid", {10.4, 4.3, 229.5, 4}, 0.5, 0.47, 1},
        {"from empty", {10, 4, 230, 4}, 0, 0.04, 1},
        {"within the first disc", {10, 4, 230, 4}, 0.005, 0.012, 1},
        {"to full", {10, 4, 230, 4}, 0.97, 1, 1},
        {"at twice the pixels", {10, 4, 230, 4}, 0.3, 0.33, 2},
        {"a long way", {10, 4, 100, 4}, 0.1, 0.9, 1},
    };
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar for each fraction on a white ground, so two images differ only by what the
        // fraction changes.
        const auto paintAt = [&](double fraction) {
            CapsuleBar bar(&owner);
            bar.setFraction(fraction);
            QImage image((QSizeF(260, 12) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            bar.paint(painter, c.track, QColor(230, 120, 30, 230));
            return image;
        };
        const QImage before = paintAt(c.from);
        const QImage after = paintAt(c.to);
        // In the track's logical coordinates, not in image pixels.
        const QRect area = CapsuleBar::changedArea(c.track, c.from, c.to);
        int changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                ++changed;
                // Image pixels are scaled back to logical units: at ratio 2, pixel 101 covers 50.5
                // to 51.
                EXPECT_TRUE(QRectF(area).contains(QRectF(x / c.ratio, y / c.ratio, 1 / c.ratio, 1 / c.ratio)))
                    << "pixel " << x << "," << y << " outside " << area.x() << "," << area.width();
            }
        }
        // Without a changed pixel the containment check above would pass without testing anything.
        EXPECT_GT(changed, 0);
        const double moved = c.track.width() * std::abs(c.to - c.from);
        // An upper bound, so that returning the whole track would fail: the small rise moves 230 *
        // 0.03 = 6.9, which with 4 for the height and 4 spare allows a width of at most 14.
        EXPECT_LE(area.width(), moved + c.track.height() + 4) << "more than the move and the fill's end";
    }
    EXPECT_LE(CapsuleBar::changedArea({10, 4, 230, 4}, 0.4, 0.4).width(), 7) << "no move: the end alone";
}

}  // namespace
}  // namespace vantle
