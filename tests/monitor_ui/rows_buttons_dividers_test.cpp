/*
 * Checks small display widgets and the text helpers they build on: row geometry, fitting text to a
 * width, drawing that must match QPainter pixel for pixel, button colours and padding, and the
 * conditions under which new text rolls in. Layout and formatting are tested through static
 * functions with plain numbers, the rest through widgets that are rendered, clicked or shown.
 * Expected sizes are computed from the same fonts the widgets use, so they hold whatever font the
 * platform supplies. Accent colour, appearance and the animation switch are shared state, so
 * within a test the order of changes and checks matters.
 */
#include "monitor_ui/core_row.h"
#include "monitor_ui/monitor_row.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/shaped_text.h"

#include "monitor_ui/view_test_support.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/event_loop.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/ui_metrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace vantle {
namespace {

using test::near;
using test::over;
using test::withAlpha;

using test::inf;
using test::nan;

using RowsAndButtons = test::ViewTest;

// The two ends of the rule show what the label's minimum means. A label that needs 40 still gets
// 72 in a row of 300. In a row of 50, the 72 and the gap of 20 leave nothing, so the value's width
// stops at 0 instead of going negative and its left edge sits at 50.
TEST(MonitorRowLayout, TheValueTakesWhatTheLabelsSeventyTwoPointsLeave) {
    struct Case {
        const char* name;
        double width, labelWidth, valueWidth;
        double label, valueLeft, value;
    };
    const Case cases[] = {
        {"both fit", 300, 40, 50, 72, 250, 50},
        {"a long value stops at the label's minimum", 200, 40, 300, 72, 92, 108},
        {"a long label gives way to the value", 300, 250, 50, 230, 250, 50},
        {"a long label and value", 200, 150, 300, 72, 92, 108},
        {"no room at all", 50, 40, 30, 72, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonitorRow::Frames f = MonitorRow::framesFor(c.width, c.labelWidth, c.valueWidth);
        EXPECT_DOUBLE_EQ(f.label.left(), 0);
        EXPECT_DOUBLE_EQ(f.label.width(), c.label);
        EXPECT_DOUBLE_EQ(f.value.left(), c.valueLeft);
        EXPECT_DOUBLE_EQ(f.value.width(), c.value);
        // The height does not depend on the widths, so it holds even for a value with no width.
        EXPECT_DOUBLE_EQ(f.value.height(), MonitorRow::kHeight);
    }
}

// Fitting has three stages: leave the text alone, shrink the font down to the given share of its
// size, then cut the text at that smallest size. The widths are shares of the natural width, so
// each one selects a stage whatever the font.
TEST(FittedTextTest, ShrinksToItsMinimumThenCutsToOneLine) {
    const QFont font = UIMetrics::environmentDefault().font(FontRole::caption, QFont::Medium);
    const QString text = QStringLiteral("4.2 GB of 16.0 GB");
    const double natural = FittedText::advance(font, text);

    // One point more than the natural width keeps rounding from pushing this case into the
    // shrinking stage.
    const FittedText fits = FittedText::fit(font, text, natural + 1, 0.85);
    EXPECT_EQ(fits.text, text);
    EXPECT_EQ(fits.font.pointSizeF(), font.pointSizeF());

    // 0.92 lies between the minimum of 0.85 and 1, so a smaller font is enough and the text stays
    // whole.
    const FittedText shrunk = FittedText::fit(font, text, natural * 0.92, 0.85);
    EXPECT_EQ(shrunk.text, text);
    EXPECT_LT(shrunk.font.pointSizeF(), font.pointSizeF());
    // The small allowance absorbs floating-point error when the size lands right on the minimum.
    EXPECT_GE(shrunk.font.pointSizeF(), font.pointSizeF() * 0.85 - 1e-9);
    EXPECT_LE(shrunk.width(), natural * 0.92);

    // Even at 0.85 of its size the text is wider than half its natural width, so the font stays at
    // the minimum and the end gives way to an ellipsis.
    const FittedText cut = FittedText::fit(font, text, natural * 0.5, 0.85);
    EXPECT_DOUBLE_EQ(cut.font.pointSizeF(), font.pointSizeF() * 0.85);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_LE(cut.width(), natural * 0.5);

    // Without the last argument the font may not shrink, so the same width that was met by a
    // smaller font above now cuts the text.
    const FittedText unshrinkable = FittedText::fit(font, text, natural * 0.92);
    EXPECT_EQ(unshrinkable.font.pointSizeF(), font.pointSizeF());
    EXPECT_TRUE(unshrinkable.text.endsWith(QChar(0x2026)));
}

// QPainter's own output is the reference, compared pixel for pixel. The cases mix whole and
// fractional origins, full and partial opacity, and text outside ASCII, since each of these can
// change how glyphs land on the image.
TEST(ShapedTextTest, DrawsAndMeasuresExactlyAsThePainterDoes) {
    struct Case {
        FontRole role;
        QFont::Weight weight;
        const char* text;
        QPointF origin;
        double opacity;
    };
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
        // Both ways of drawing go through this one setup, so a difference can come only from the
        // draw call. ShapedText::draw is handed no font, colour or opacity and has to take them
        // from the painter.
        const auto drawn = [&](auto draw) {
            QImage image(200, 32, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so without the fill two equal drawings could
            // still compare as different.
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

TEST(CoreRowTexts, LabelsCountFromOneWithinEachClusterAndTheLoadIsWhole) {
    EXPECT_EQ(CoreRow::labelText(true, 0), "E1");
    EXPECT_EQ(CoreRow::labelText(false, 2), "P3");
    EXPECT_EQ(CoreRow::percentText(49.6), "50%");
    EXPECT_EQ(CoreRow::percentText(nan), "—");
    EXPECT_EQ(CoreRow::percentText(inf), "—");
}

// The load is divided by 100 and held between 0 and 1, so -12 gives 0 and 250 gives 1. Positive
// infinity gives 0 and not 1, so a load that is not finite has to be caught before the limits are
// applied.
TEST_F(RowsAndButtons, ACoreBarNeverLeavesItsTrack) {
    struct Case {
        double usage;
        double fraction;
    };
    const Case cases[] = {{-12, 0}, {0, 0}, {50, 0.5}, {100, 1}, {250, 1}, {nan, 0}, {inf, 0}, {-inf, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        CoreRow row(CoreInfo{3, c.usage, 3200}, 3, false, 1);
        EXPECT_DOUBLE_EQ(row.barFraction(), c.fraction);
    }
}

// The third and fourth arguments are the widths the two texts ask for. 12 is raised to 22 and 60
// is lowered to 40, so the bar starts and ends at the same place for texts beyond these bounds.
TEST_F(RowsAndButtons, ACoreRowKeepsItsLabelAndPercentageInTheirBoundsAndTheBarBetween) {
    const CoreRow::Frames f = CoreRow::framesFor(200, 16, 12, 60);
    EXPECT_EQ(f.label, QRectF(0, 0, 22, 16));
    EXPECT_EQ(f.percent, QRectF(160, 0, 40, 16));
    EXPECT_EQ(f.bar, QRectF(30, 6, 122, 4));
}

TEST_F(RowsAndButtons, ACoreRowPaintsItsFillOverTheLeadingPartOfTheTrack) {
    CoreRow row(CoreInfo{0, 50, 3200}, 0, false, 0);
    row.resize(240, row.sizeHint().height());
    const QImage image = test::render(row);
    const CoreRow::Frames f = row.frames();
    const int y = int(f.bar.center().y());
    // 50 % is above the default green limit (40) and below orange (70): the accent.
    const QColor fill = over(withAlpha(UICustomizationStore::shared().accentColor(), 0.9), Qt::white);
    // The light stroke is expected here, so the test relies on starting in the light appearance.
    const QColor track = over(withAlpha(ThemePalette::stroke(AppAppearanceMode::light), 0.45), Qt::white);
    EXPECT_TRUE(near(image.pixelColor(int(f.bar.left() + f.bar.width() * 0.25), y), fill));
    EXPECT_TRUE(near(image.pixelColor(int(f.bar.left() + f.bar.width() * 0.75), y), track));
    // Just above the bar the background must be untouched, which catches a bar painted taller than
    // its frame.
    EXPECT_EQ(image.pixelColor(int(f.bar.center().x()), int(f.bar.top()) - 3), QColor(Qt::white));
}

// Both widgets live through all three modes, so the colour has to be looked up again after each
// switch. Black behind them makes the expected blend depend on the stroke and its opacity alone.
TEST_F(RowsAndButtons, TheDividerAndTheTrackFollowTheAppearanceAtOnce) {
    MinimalDivider divider;
    divider.resize(100, 1);
    CoreRow row(CoreInfo{0, 0, 0}, 0, true, 0);
    row.resize(200, row.sizeHint().height());
    const QPoint trackPoint = row.frames().bar.center().toPoint();
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::oled, AppAppearanceMode::lcd}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        const QColor stroke = ThemePalette::stroke(mode);
        EXPECT_TRUE(near(test::render(divider, Qt::black).pixelColor(50, 0), over(withAlpha(stroke, 0.35), Qt::black)));
        EXPECT_TRUE(
            near(test::render(row, Qt::black).pixelColor(trackPoint), over(withAlpha(stroke, 0.45), Qt::black)));
    }
}

// Both buttons raise the same counter, so a total of 1 after two clicks shows that only the
// enabled one answered.
TEST_F(RowsAndButtons, ADisabledButtonIsGreyAndIgnoresPresses) {
    int presses = 0;
    MinimalButton enabled("Run", [&] { ++presses; });
    MinimalButton disabled(
        "Run", [&] { ++presses; }, QColor(), true);
    for (MinimalButton* button : {&enabled, &disabled}) {
        // The buttons have no parent or layout, so they take their preferred size here, and the
        // click goes to the middle of it.
        button->resize(button->sizeHint());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(enabled.titleColor(), UICustomizationStore::shared().accentColor());
    EXPECT_EQ(enabled.outlineColor(), withAlpha(UICustomizationStore::shared().accentColor(), 0.5));
    EXPECT_EQ(disabled.titleColor(), disabled.palette().color(QPalette::PlaceholderText));
    EXPECT_EQ(disabled.outlineColor(), withAlpha(ThemePalette::stroke(AppAppearanceMode::light), 0.4));

    // A button without a tint of its own follows the accent colour, even when it changes after the
    // button was made. Once setTint has been called, its own colour wins.
    UICustomizationStore::shared().setAccentPreset(AccentPreset::pink);
    EXPECT_EQ(enabled.tint(), color(AccentPreset::pink));
    enabled.setTint(ThemePalette::red());
    EXPECT_EQ(enabled.titleColor(), ThemePalette::red());
}

// The same button is measured inside two readers that differ in their content layout. Around the
// title the window adds 24 in width and 12 in height, the popover 20 and 10.
TEST_F(RowsAndButtons, AButtonIsPaddedLessWhenCompactAndDrawsItsOutlineAtTheEdge) {
    MetricsReader reader(ContentLayout::window);
    reader.resize(600, 100);
    auto* regular = new MinimalButton(
        "Benchmark", [] {}, ThemePalette::red());
    reader.setContent(regular);
    const QSize regularSize = regular->sizeHint();
    const QFont regularFont = UIMetrics::of(regular).font(FontRole::body, QFont::Medium);
    // A text's advance is fractional and a widget's size is whole, so the sum is rounded up.
    // Rounding down could leave the title short of room.
    EXPECT_EQ(regularSize.width(), int(std::ceil(FittedText::advance(regularFont, "Benchmark") + 24)));
    EXPECT_EQ(regularSize.height(), int(std::ceil(QFontMetricsF(regularFont).height() + 12)));

    MetricsReader popover(ContentLayout::popover);
    auto* compact = new MinimalButton(
        "Benchmark", [] {}, ThemePalette::red());
    popover.setContent(compact);
    const QFont compactFont = UIMetrics::of(compact).font(FontRole::body, QFont::Medium);
    EXPECT_EQ(compact->sizeHint().width(), int(std::ceil(FittedText::advance(compactFont, "Benchmark") + 20)));
    EXPECT_EQ(compact->sizeHint().height(), int(std::ceil(QFontMetricsF(compactFont).height() + 10)));

    // The button gets exactly its preferred size, so the probes below don't depend on how the
    // reader laid it out.
    regular->resize(regularSize);
    const QImage image = test::render(*regular);
    const int middle = regular->height() / 2;
    // The half-point outline on the leading edge, clear space inside it.
    EXPECT_NE(image.pixelColor(0, middle), QColor(Qt::white));
    // Five pixels in is past the outline but still within the side padding, ahead of the title.
    EXPECT_EQ(image.pixelColor(5, middle), QColor(Qt::white));
    // A thin outline covers the edge pixel only in part and mixes with white, so the test asks for
    // more red than green and not for an exact colour.
    EXPECT_GT(image.pixelColor(0, middle).red(), image.pixelColor(0, middle).green());
}

TEST_F(RowsAndButtons, AMonitorRowDrawsItsLabelLeftAndItsValueRight) {
    MonitorRow row("Load", "37%", ThemePalette::red());
    row.resize(300, MonitorRow::kHeight);
    EXPECT_EQ(row.height(), 22);
    const QImage image = test::render(row);
    const MonitorRow::Frames f = row.frames();
    bool redValue = false;
    bool labelInk = false;
    for (int x = 0; x < 300; ++x) {
        for (int y = 0; y < 22; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Soft glyph edges mix the red with white, whose green is 255. The limits pass over
            // pale edge pixels, and one clearly red pixel is enough.
            if (x >= f.value.left() && c.red() > 200 && c.green() < 160) redValue = true;
            if (x < f.label.right() && c != QColor(Qt::white)) labelInk = true;
            if (x > f.label.right() + 1 && x < f.value.left() - 1) {
                // ASSERT ends the test at the first stray pixel, so a misplaced text reports one
                // position and not hundreds.
                ASSERT_EQ(c, QColor(Qt::white)) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(redValue);
    EXPECT_TRUE(labelInk);
}

TEST_F(RowsAndButtons, ANewValueRollsInOnlyWhileShownAndAnimated) {
    VantleMotion::setAnimationsEnabled(true);
    QWidget owner;
    // The text is declared after its owner and so is destroyed first, while the pointer it was
    // given is still valid.
    RollingText text(&owner);
    text.setText("10%");
    EXPECT_FALSE(text.isRolling()) << "the first text shows at once";
    text.setText("11%");
    EXPECT_FALSE(text.isRolling()) << "a hidden owner shows the end state";
    // From here on there is both an earlier text to roll from and a visible owner, the two things
    // the checks above lacked.
    owner.show();
    text.setText("12%");
    EXPECT_TRUE(text.isRolling());
    // The new text is reported at once, while the roll is still under way, so callers don't have
    // to wait for the animation to read it.
    EXPECT_EQ(text.text(), "12%");
    EXPECT_TRUE(test::spinUntil([&] { return !text.isRolling(); }, 2000));
    EXPECT_DOUBLE_EQ(text.progress(), 1);

    // With animations off the change goes straight to the end state, even though the owner is
    // still shown.
    VantleMotion::setAnimationsEnabled(false);
    text.setText("13%");
    EXPECT_FALSE(text.isRolling());
    EXPECT_DOUBLE_EQ(text.progress(), 1);
}

}  // namespace
}  // namespace vantle
