// The glass deck's building blocks without the deck: the bar's fill, where a
// tile's texts go, a card's width, and the frosted backdrop made once per size.
#include "monitor_ui/glass_deck/deck_backdrop.h"
#include "monitor_ui/glass_deck/deck_bar.h"
#include "monitor_ui/glass_deck/deck_glass_card.h"
#include "monitor_ui/glass_deck/deck_metric_tile.h"
#include "ui_kit/image_blur.h"

#include "support/artifacts.h"
#include "support/view_test_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::nan;

TEST(DeckBarFill, IsTheShareOfTheTrackNeverBelowTheStub) {
    struct Case {
        double fraction;
        double track;
        double fill;
    };
    // The list's type is spelled out because the compiler cannot deduce Case from nested braces
    // alone.
    for (const Case& c : std::initializer_list<Case>{{0, 200, 4},
                                                     {0.5, 200, 100},
                                                     {1, 200, 200},
                                                     {1.7, 200, 200},
                                                     {-0.2, 200, 4},
                                                     {nan, 200, 4},
                                                     {0.01, 200, 4},  // 2 points would not show
                                                     {0.5, 3, 4},     // overhangs a track narrower than the stub
                                                     {test::inf, 200, 200}}) {
        EXPECT_DOUBLE_EQ(DeckBar::fillWidth(c.fraction, c.track), c.fill) << c.fraction << " of " << c.track;
    }
}

TEST(DeckMetricTileLayout, PutsTheUnitOnTheValuesBaselineAndShrinksALongValueBeforeCuttingIt) {
    const DeckMetricTile::Layout bare = DeckMetricTile::layoutFor({"GPU", "42", "", Qt::green}, 160);
    EXPECT_DOUBLE_EQ(bare.valueOrigin.x(), DeckMetricTile::kInset);
    EXPECT_EQ(bare.value.text, "42");

    const DeckMetricTile::Layout withUnit = DeckMetricTile::layoutFor({"Temp", "61", "°C", Qt::red}, 160);
    EXPECT_EQ(withUnit.unitOrigin.y(), withUnit.valueOrigin.y()) << "one baseline";
    // The unit starts 4 points after the value's own width, so it moves along when the value gets
    // longer.
    EXPECT_NEAR(withUnit.unitOrigin.x(), withUnit.valueOrigin.x() + withUnit.value.width() + 4, 0.01);
    EXPECT_GT(withUnit.height, withUnit.valueOrigin.y());

    // Somewhat too long: smaller, whole. Far too long: at 70 %, then cut.
    const QString longer = "123456789";
    // Laid out with ample room to learn the value's width at full size. The narrower widths below
    // are fractions of that, so the test does not depend on the metrics of the installed font.
    const DeckMetricTile::Layout natural = DeckMetricTile::layoutFor({"CPU", longer, "%", Qt::blue}, 400);
    const double wanted = natural.value.width() + 2 * DeckMetricTile::kInset;
    // Suppose the text were 100 wide with insets of 10, so 120 in all. At 85 % there are 102, less
    // 20 for the insets: a factor of 0.82, which shrinking alone can meet. At 40 % the factor
    // would be 0.28, far below the limit of 0.7, so the font stops there and the text is cut with
    // an ellipsis.
    const DeckMetricTile::Layout shrunk = DeckMetricTile::layoutFor({"CPU", longer, "", Qt::blue}, wanted * 0.85);
    EXPECT_EQ(shrunk.value.text, longer);
    EXPECT_LT(shrunk.value.font.pointSizeF(), natural.value.font.pointSizeF());
    const DeckMetricTile::Layout cut = DeckMetricTile::layoutFor({"CPU", longer, "", Qt::blue}, wanted * 0.4);
    EXPECT_NEAR(cut.value.font.pointSizeF(), natural.value.font.pointSizeF() * 0.7, 0.05);
    EXPECT_TRUE(cut.value.text.endsWith(QChar(0x2026))) << cut.value.text.toStdString();
}

TEST(ImageBlur, SpreadsAnEdgeIntoARampAndLeavesFlatAreasAlone) {
    QImage image(120, 8, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < image.width(); ++x) {
        // The edge lies between columns 59 and 60, exactly in the middle. Both colours are opaque,
        // so their premultiplied form is the same as the plain one.
        for (int y = 0; y < image.height(); ++y) image.setPixel(x, y, x < 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    ImageBlur::blur(image, 8);
    // Red stands for the grey level, since the three channels are equal, and row 4 is read as a
    // sample of the whole height.
    const auto grey = [&](int x) { return qRed(image.pixel(x, 4)); };
    EXPECT_EQ(grey(2), 0);
    EXPECT_EQ(grey(117), 255);
    // Columns 57 and 62 mirror each other about the edge, as do 2 and 117 above, and the limits 40
    // and 215 add up to 255. A blur that leans to one side would break one of the pair.
    EXPECT_GT(grey(57), 40);
    EXPECT_LT(grey(62), 215);
    EXPECT_NEAR(grey(59) + grey(60), 255, 12) << "symmetric about the edge";
    // The ramp must rise steadily; a dip would show as a band along a blurred edge.
    for (int x = 1; x < image.width(); ++x) EXPECT_GE(grey(x), grey(x - 1)) << x;
}

class DeckBlocks : public test::ViewTest {};

TEST_F(DeckBlocks, ACardIsAsWideAsItsContentUnlessTheContentStretches) {
    QWidget page;
    page.resize(360, 300);
    auto* stack = new QVBoxLayout(&page);
    auto* shortText = new QLabel("Collecting…");
    auto* narrow = new DeckGlassCard(shortText);
    narrow->placeIn(stack);
    auto* stretching = new QWidget;
    auto* row = new QHBoxLayout(stretching);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel("Memory"));
    row->addStretch(1);
    row->addWidget(new QLabel("3.1 / 16 GB"));
    auto* wide = new DeckGlassCard(stretching);
    wide->placeIn(stack);
    page.show();
    test::settleLayouts();
    // The width a stretching card should fill: the page less the layout's side margins.
    const int column = page.contentsRect().width() - stack->contentsMargins().left() - stack->contentsMargins().right();
    EXPECT_EQ(narrow->width(), shortText->sizeHint().width() + 2 * DeckGlassCard::kInset);
    EXPECT_EQ(narrow->x(), wide->x()) << "at the leading edge";
    EXPECT_EQ(wide->width(), column);
    // The same card, once its content stretches, and back.
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->addWidget(new QLabel("Top processes"));
    auto* flexible = new QWidget;
    flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A layout passes over a hidden widget, so the expanding policy has no effect yet and the card
    // keeps to its content. Showing the widget makes the whole holder stretch, and the card must
    // notice that after it was placed.
    flexible->hide();
    line->addWidget(flexible);
    auto* growing = new DeckGlassCard(holder);
    growing->placeIn(stack);
    // The card joined a page that was already shown, so the layout has to settle again before
    // widths mean anything.
    test::settleLayouts();
    EXPECT_LT(growing->width(), column);
    flexible->show();
    test::settleLayouts();
    EXPECT_EQ(growing->width(), column);
}

TEST_F(DeckBlocks, TheFrostedBackdropIsMadeOncePerSizeAndCardsShowItThroughTheirGlass) {
    QWidget viewport;
    viewport.resize(300, 400);
    auto* backdrop = new DeckBackdrop(&viewport);
    // The backdrop is in no layout, so its size and position are set by hand, which also lets the
    // test move it as scrolling would.
    backdrop->resize(300, 400);
    auto* stack = new QVBoxLayout(backdrop);
    // Blanks give the card some size without drawing anything, so the pixel at its centre is plain
    // glass and not part of a letter.
    auto* card = new DeckGlassCard(new QLabel("    "));
    stack->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
    viewport.show();
    test::settleLayouts();

    for (int frame = 0; frame < 3; ++frame) test::render(viewport);
    EXPECT_EQ(backdrop->frostedBuilds(), 1) << "not blurred again on every paint";
    // Scrolled: the same fixed area behind it, nothing new to blur.
    backdrop->move(0, -20);
    test::render(viewport);
    EXPECT_EQ(backdrop->frostedBuilds(), 1);
    // The test resizes the viewport and leaves the backdrop alone: the frosted picture is tied to
    // the size of the visible area and is rebuilt when that changes.
    viewport.resize(300, 500);
    test::render(viewport);
    EXPECT_EQ(backdrop->frostedBuilds(), 2);

    // The pane is lighter than the gradient beside it, its rim lighter still,
    // and the shadow darkens the gradient below it.
    backdrop->move(0, 0);
    const QImage shot = test::render(viewport);
    test::saveArtifact(shot, "deck-blocks-card.png");
    const QRect frame(card->mapTo(&viewport, QPoint(0, 0)), card->size());
    const auto lightness = [&](QPoint at) { return QColor(shot.pixel(at)).lightness(); };
    const QPoint inside = frame.center();
    // Taken at the same height as the centre of the card, so the two pixels differ by the glass
    // and not by how far down the gradient they lie.
    const QPoint beside(frame.right() + 40, frame.center().y());
    EXPECT_GT(lightness(inside), lightness(beside));
    EXPECT_GT(lightness(QPoint(frame.center().x(), frame.top())), lightness(inside));
    const QColor plainBelow = test::render(viewport).pixel(QPoint(frame.center().x(), frame.bottom() + 8));
    // The same pixel is read with and without the card. Comparing it with a neighbour would mix
    // the shadow with the gradient's own change.
    card->hide();
    const QColor withoutShadow = test::render(viewport).pixel(QPoint(frame.center().x(), frame.bottom() + 8));
    EXPECT_LT(plainBelow.lightness(), withoutShadow.lightness());
}

}  // namespace
}  // namespace vantle
