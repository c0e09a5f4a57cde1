#include "ui_kit/capsule_bar.h"

#include "support/view_test_support.h"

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
    const Case cases[] = {{0, 0},     {37.4, 0.374}, {100, 1}, {-3, 0},  {-0.0, 0},
                          {140, 1},   {1e300, 1},    {nan, 0}, {inf, 0}, {-inf, 0}};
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
    for (int x : {0, 5, 112, 119}) EXPECT_EQ(image.pixelColor(x, 6), QColor(Qt::white)) << x;
}

}  // namespace
}  // namespace vantle
