/*
 * Checks three ways of drawing text: fitting it to a width, drawing it from kept shaping, and
 * rolling from one value to the next. The first two are measured against plain font metrics and
 * `QPainter` output. The rolling cases watch which areas their owner is asked to repaint, or set
 * the progress by hand and compare images. A roll needs an earlier text, a shown owner and
 * animations switched on, so those cases set up all three first.
 */
#include "ui_kit/fitted_text.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/shaped_text.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"
#include "ui_kit/ui_metrics.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using RollingTextTest = test::ViewTest;

TEST(FittedTextTest, ShrinksToItsMinimumThenCutsToOneLine) {
    const QFont font = UIMetrics::environmentDefault().font(FontRole::caption, QFont::Medium);
    const QString text = QStringLiteral("4.2 GB of 16.0 GB");
    const double natural = FittedText::advance(font, text);

    const FittedText fits = FittedText::fit(font, text, natural + 1, 0.85);
    EXPECT_EQ(fits.text, text);
    EXPECT_EQ(fits.font.pointSizeF(), font.pointSizeF());

    // 92% of the natural width lies between the 85% minimum and full size, so a smaller font is
    // enough and the text stays whole.
    const FittedText shrunk = FittedText::fit(font, text, natural * 0.92, 0.85);
    EXPECT_EQ(shrunk.text, text);
    EXPECT_LT(shrunk.font.pointSizeF(), font.pointSizeF());
    // The small allowance is for rounding in the point size.
    EXPECT_GE(shrunk.font.pointSizeF(), font.pointSizeF() * 0.85 - 1e-9);
    EXPECT_LE(shrunk.width(), natural * 0.92);

    // At half the width even the smallest font is too wide, so the font stops at 85% and the text
    // is cut as well.
    const FittedText cut = FittedText::fit(font, text, natural * 0.5, 0.85);
    EXPECT_DOUBLE_EQ(cut.font.pointSizeF(), font.pointSizeF() * 0.85);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_LE(cut.width(), natural * 0.5);

    // Without a minimum scale the font keeps its size, so the width that only shrank the text
    // above now cuts it.
    const FittedText unshrinkable = FittedText::fit(font, text, natural * 0.92);
    EXPECT_EQ(unshrinkable.font.pointSizeF(), font.pointSizeF());
    EXPECT_TRUE(unshrinkable.text.endsWith(QChar(0x2026)));
}

TEST(ShapedTextTest, DrawsAndMeasuresExactlyAsThePainterDoes) {
    struct Case {
        FontRole role;
        QFont::Weight weight;
        const char* text;
        QPointF origin;
        double opacity;
    };
    // Origins between pixels and partial opacity are included because rounding a position or
    // losing the painter's opacity would show there.
    const Case cases[] = {
        {FontRole::caption, QFont::Normal, "42%", {3, 14}, 1},
        {FontRole::statValue, QFont::DemiBold, "4.2 GB of 16.0 GB", {1.25, 20.5}, 0.4},
        {FontRole::micro, QFont::Normal, "°C · MHz", {0.7, 9.3}, 0.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QFont font = UIMetrics::environmentDefault().font(c.role, c.weight);
        const QFontMetricsF measured(font);
        EXPECT_DOUBLE_EQ(ShapedText::metrics(font).ascent, measured.ascent());
        EXPECT_DOUBLE_EQ(ShapedText::metrics(font).descent, measured.descent());
        EXPECT_DOUBLE_EQ(ShapedText::metrics(font).height, measured.height());
        // Each drawing gets a new image and a painter with the same state, so any difference comes
        // from the draw call alone.
        const auto drawn = [&](auto draw) {
            QImage image(200, 32, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::darkBlue);
            painter.setOpacity(c.opacity);
            draw(painter);
            return image;
        };
        const QImage expected = drawn([&](QPainter& p) { p.drawText(c.origin, c.text); });
        // The second time comes from what the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(drawn([&](QPainter& p) { ShapedText::draw(p, c.origin, c.text); }), expected) << pass;
        }
    }
}

TEST_F(RollingTextTest, ANewValueRollsInOnlyWhileShownAndAnimated) {
    VantleMotion::setAnimationsEnabled(true);
    QWidget owner;
    RollingText text(&owner);
    // There is no earlier text to roll from.
    text.setText("10%");
    EXPECT_FALSE(text.isRolling()) << "the first text shows at once";
    text.setText("11%");
    EXPECT_FALSE(text.isRolling()) << "a hidden owner shows the end state";
    owner.show();
    text.setText("12%");
    EXPECT_TRUE(text.isRolling());
    EXPECT_EQ(text.text(), "12%");
    EXPECT_TRUE(test::spinUntil([&] { return !text.isRolling(); }, 2000));
    EXPECT_DOUBLE_EQ(text.progress(), 1);

    VantleMotion::setAnimationsEnabled(false);
    text.setText("13%");
    EXPECT_FALSE(text.isRolling());
    EXPECT_DOUBLE_EQ(text.progress(), 1);
}

// A row that shows a rolling text on its right and notes what each paint covered.
class RollingRow : public QWidget {
public:
    // Each paint adds its area to `painted`, while `paintedAtRest` tells only of the latest one. A
    // test can therefore wait for the paint that comes after the roll has ended and then look at
    // all the areas.
    RollingRow() : text(this) { resize(200, 22); }
    // Shown, once its first text is painted.
    bool showWith(const QString& first) {
        text.setText(first);
        show();
        return test::spinUntil([&] { return !painted.isEmpty(); });
    }
    RollingText text;
    QList<QRect> painted;
    bool paintedAtRest = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted.append(event->rect());
        paintedAtRest = !text.isRolling();
        QPainter painter(this);
        text.paint(painter, QRectF(120, 0, 70, 22), Qt::AlignRight | Qt::AlignVCenter, font(), Qt::black);
    }
};

TEST_F(RollingTextTest, ARollRepaintsItsOwnerWholeOnlyAsItStarts) {
    VantleMotion::setAnimationsEnabled(true);
    RollingRow row;
    ASSERT_TRUE(row.showWith("41%"));
    // Drops the paints from showing the row, so the list holds only those of the roll.
    row.painted.clear();
    row.text.setText("42%");
    ASSERT_TRUE(row.text.isRolling());
    ASSERT_TRUE(test::spinUntil([&] { return row.paintedAtRest && !row.painted.isEmpty(); }, 3000));
    // The start, at least one frame in between, and the paint at rest.
    EXPECT_GE(row.painted.size(), 3);
    const auto whole = std::count(row.painted.cbegin(), row.painted.cend(), row.rect());
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(row.painted.first(), row.rect()) << "the start may move what the owner lays out";
    // The text lies between 120 and 190, and this allows ten points on either side of it.
    for (const QRect& area : row.painted.mid(1)) EXPECT_TRUE(QRect(110, 0, 90, 22).contains(area));

    // An owner whose frames stay names what the start changes: nothing repaints it whole.
    row.painted.clear();
    // The text's area with four points on either side. It is passed to `setText` as the part that
    // the start may change.
    const QRect startArea(116, 0, 78, 22);
    row.text.setText("43%", startArea);
    ASSERT_TRUE(row.text.isRolling());
    // Delivers a repaint already asked for, without waiting for the first frame.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(row.painted.isEmpty()) << "its start shows what is on screen: the first frame repaints";
    ASSERT_TRUE(test::spinUntil([&] { return row.paintedAtRest && !row.painted.isEmpty(); }, 3000));
    // The first frame covers the whole start area, even where fewer characters roll, since that is
    // where the start changed the picture.
    EXPECT_EQ(row.painted.first(), startArea);
    for (const QRect& area : row.painted) EXPECT_TRUE(startArea.contains(area));
}

// A frame leaves the head and tail a roll keeps alone, but a repaint of the
// whole owner in the middle of a roll (an expose) draws them as always.
TEST_F(RollingTextTest, AWholeRepaintInTheMiddleOfARollDrawsTheTextItKeeps) {
    VantleMotion::setAnimationsEnabled(true);
    RollingRow row;
    ASSERT_TRUE(row.showWith("1241%"));
    // Only the third digit differs: "12" before it and "1%" after it are the parts the roll keeps.
    row.text.setText("1251%");
    ASSERT_TRUE(row.text.isRolling());
    row.text.setProgress(0.5);
    const auto blank = [&] {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    };
    QImage rendered = blank();
    // Goes through the row's `paintEvent` with no background or children, so the image can be
    // compared with a direct call to `paint` with the same arguments.
    row.render(&rendered, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage whole = blank();
    {
        // The painter ends with this block, before the image is read.
        QPainter painter(&whole);
        row.text.paint(painter, QRectF(120, 0, 70, 22), Qt::AlignRight | Qt::AlignVCenter, row.font(), Qt::black);
    }
    EXPECT_EQ(rendered, whole);
}

TEST_F(RollingTextTest, AFrameOfARollRepaintsOnlyTheCharactersThatRoll) {
    VantleMotion::setAnimationsEnabled(true);
    struct Case {
        const char* from;
        const char* to;
        Qt::Alignment alignment;
    };
    // One digit changes in place, the text grows by a character, shrinks by one, and shrinks when
    // aligned left, where the unit after the number moves instead of the start.
    const Case cases[] = {
        {"12.3%", "12.5%", Qt::AlignRight},
        {"9.8%", "10.1%", Qt::AlignRight},
        {"10.1%", "9.8%", Qt::AlignRight},
        {"1234 MHz", "998 MHz", Qt::AlignLeft},
    };
    QFont font;
    font.setPixelSize(13);
    const QRectF rect(20, 0, 120, 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        QWidget owner;
        owner.resize(160, 22);
        owner.show();
        RollingText text(&owner);
        // The first text shows at once, so it is the second that rolls.
        text.setText(c.from);
        text.setText(c.to);
        ASSERT_TRUE(text.isRolling());
        const auto frame = [&](double progress) {
            text.setProgress(progress);
            QImage image(160, 22, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            text.paint(painter, rect, c.alignment | Qt::AlignVCenter, font, Qt::black);
            return image;
        };
        // Two moments of the same roll: pixels that differ between them belong to what moves, and
        // kept characters look the same in both.
        const QImage early = frame(0.3);
        const QImage later = frame(0.6);
        const QRectF area = text.rollingArea();
        // Without this limit an area as wide as the whole text rectangle would pass the check on
        // each pixel.
        EXPECT_LT(area.width(), rect.width() / 2);
        int changed = 0;
        for (int y = 0; y < early.height(); ++y) {
            for (int x = 0; x < early.width(); ++x) {
                if (early.pixel(x, y) == later.pixel(x, y)) continue;
                ++changed;
                EXPECT_TRUE(area.contains(QRectF(x, y, 1, 1))) << "pixel " << x << "," << y;
            }
        }
        // Makes sure that the loop compared a real change, since two equal images would pass it
        // without a single check.
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
}  // namespace vantle
