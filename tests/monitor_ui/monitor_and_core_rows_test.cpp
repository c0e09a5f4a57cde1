/*
 * Checks how a row with a label and a reading, and a row for one core's load, lay out, format,
 * paint and repaint. The first tests call pure geometry and text functions, later ones render a
 * row to an image, and the repaint tests put rows in a shown window and record its paint events.
 * Expected colours are a translucent theme or accent colour blended over a known background,
 * sampled at points taken from the row's own frames. The repaint tests depend on order: the first
 * paint must have arrived before a reading is changed, or it would be mistaken for the change.
 */
#include "monitor_ui/core_row.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/vantle_motion.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::near;
using test::over;
using test::withAlpha;

using test::inf;
using test::nan;

using RowsAndButtons = test::ViewTest;

// The value gets the width it asks for, up to the row less 72 for the label and a gap of 20. The
// label then gets its own width, held between 72 and what is left. With a row of 300, a label of
// 250 and a value of 50, the label is cut to 300 - 50 - 20 = 230. With a row of 200 and a value of
// 300, the value is cut to 200 - 72 - 20 = 108.
TEST(MonitorRowLayout, TheValueTakesWhatTheLabelsSeventyTwoPointsLeave) {
    struct Case {
        const char* name;
        double width, labelWidth, valueWidth;
        // Expected frames. The value ends at the row's right edge, so valueLeft + value equals
        // width in each case, also when the value has shrunk to nothing.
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
        EXPECT_DOUBLE_EQ(f.value.height(), MonitorRow::kHeight);
    }
}

// The index counts from zero and the label from one, so index 2 reads P3. A load that is not
// finite has no whole number to show and becomes a dash.
TEST(CoreRowTexts, LabelsCountFromOneWithinEachClusterAndTheLoadIsWhole) {
    EXPECT_EQ(CoreRow::labelText(true, 0), "E1");
    EXPECT_EQ(CoreRow::labelText(false, 2), "P3");
    EXPECT_EQ(CoreRow::percentText(49.6), "50%");
    EXPECT_EQ(CoreRow::percentText(nan), "—");
    EXPECT_EQ(CoreRow::percentText(inf), "—");
}

// The load is in percent and the fraction runs from 0 to 1, so 50 gives 0.5.
TEST_F(RowsAndButtons, ACoreBarFillsTheCoresLoad) {
    CoreRow row(CoreInfo{3, 50, 3200}, 3, false, 1);
    EXPECT_DOUBLE_EQ(row.barFraction(), 0.5);
}

// The label is widened from 12 to 22 and the percentage held to 40 of the 60 asked for. A gap of 8
// on either side leaves the bar from 30 to 152, and its height of 4 is centred in 16, which puts
// its top at 6.
TEST_F(RowsAndButtons, ACoreRowKeepsItsLabelAndPercentageInTheirBoundsAndTheBarBetween) {
    const CoreRow::Frames f = CoreRow::framesFor(200, 16, 12, 60);
    EXPECT_EQ(f.label, QRectF(0, 0, 22, 16));
    EXPECT_EQ(f.percent, QRectF(160, 0, 40, 16));
    EXPECT_EQ(f.bar, QRectF(30, 6, 122, 4));
}

TEST_F(RowsAndButtons, ACoreRowPaintsItsFillOverTheLeadingPartOfTheTrack) {
    CoreRow row(CoreInfo{0, 50, 3200}, 0, false, 0);
    // The row sits in no layout, so it has to be given a size before its frames and its image mean
    // anything.
    row.resize(240, row.sizeHint().height());
    const QImage image = test::render(row);
    const CoreRow::Frames f = row.frames();
    const int y = int(f.bar.center().y());
    // 50 % is above the default green limit (40) and below orange (70): the accent.
    const QColor fill = over(withAlpha(UICustomizationStore::shared().accentColor(), 0.9), Qt::white);
    const QColor track = over(withAlpha(ThemePalette::stroke(AppAppearanceMode::light), 0.45), Qt::white);
    // At half load the fill ends in the middle of the bar. Probes at a quarter and three quarters
    // stay well clear of that edge and of the bar's ends.
    EXPECT_TRUE(near(image.pixelColor(int(f.bar.left() + f.bar.width() * 0.25), y), fill));
    EXPECT_TRUE(near(image.pixelColor(int(f.bar.left() + f.bar.width() * 0.75), y), track));
    EXPECT_EQ(image.pixelColor(int(f.bar.center().x()), int(f.bar.top()) - 3), QColor(Qt::white));
}

TEST_F(RowsAndButtons, ACoreRowRepaintsForANewLoadAndNotForAClockSpeedItDoesNotShow) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // The layout makes both rows children of the host, which deletes them. The counters are
    // declared after the host and so are gone before it.
    auto* clockOnly = new CoreRow(CoreInfo{0, 30, 3200}, 0, false, 0);
    auto* loaded = new CoreRow(CoreInfo{1, 30, 3200}, 1, false, 1);
    layout->addWidget(clockOnly);
    layout->addWidget(loaded);
    host.resize(240, 60);
    const test::EventCounter firstPaints(loaded, QEvent::Paint);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(test::spinUntil([&] { return firstPaints.count > 0; }));

    // Counting starts only after the first paint, so what is counted belongs to the two setCore
    // calls.
    const test::EventCounter clockOnlyPaints(clockOnly, QEvent::Paint);
    const test::EventCounter loadedPaints(loaded, QEvent::Paint);
    clockOnly->setCore(CoreInfo{0, 30, 2400}, 0, false, 0);
    loaded->setCore(CoreInfo{1, 80, 3200}, 1, false, 1);
    // Both rows would paint in the same pass.
    ASSERT_TRUE(test::spinUntil([&] { return loadedPaints.count > 0; }));
    EXPECT_EQ(clockOnlyPaints.count, 0);
    EXPECT_EQ(loaded->core().usage, 80);
}

// A new reading of a row whose label stays put rolls in without drawing the
// label again, from its first frame on; a reading that squeezes the label repaints the row.
TEST_F(RowsAndButtons, ANewReadingRepaintsTheRowsLabelOnlyWhenItMovesIt) {
    // The roll is what this test watches, and with animations off a new reading would be shown
    // without one.
    VantleMotion::setAnimationsEnabled(true);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* row = new MonitorRow("Temperature of the package", "37 °C");
    auto* core = new CoreRow(CoreInfo{0, 30, 3200}, 0, false, 0);
    layout->addWidget(row);
    layout->addWidget(core);
    host.resize(260, 60);
    const test::PaintedAreas rowPaints(row);
    const test::PaintedAreas corePaints(core);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(test::spinUntil([&] { return !rowPaints.areas.isEmpty() && !corePaints.areas.isEmpty(); }));

    struct Case {
        const char* value;
        bool labelRepainted;
    };
    // Each case starts from the reading the previous one left, so their order matters. The long
    // text squeezes the label, and going back to a short one lets it widen again, which is why the
    // last case repaints it too.
    const Case cases[] = {{"38 °C", false}, {"a reading far too long for the row", true}, {"39 °C", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The old frame is taken first, because setValue can move the label.
        const QRectF label = row->frames().label;
        // No event is handled between this count and setValue, so the area stored at this index is
        // the first paint with the new reading.
        const qsizetype before = rowPaints.areas.size();
        row->setValue(c.value);
        ASSERT_TRUE(test::spinUntil([&] { return rowPaints.areas.size() > before; }));
        EXPECT_EQ(rowPaints.areas[before].intersects(label.toAlignedRect()), c.labelRepainted);
    }

    const QRectF coreLabel = core->frames().label;
    const QRectF bar = core->frames().bar;
    const qsizetype before = corePaints.areas.size();
    core->setCore(CoreInfo{0, 31, 3200}, 0, false, 0);
    ASSERT_TRUE(test::spinUntil([&] { return corePaints.areas.size() > before; }));
    const QRegion& first = corePaints.areas[before];
    EXPECT_FALSE(first.intersects(coreLabel.toAlignedRect()));
    // The probe lies two points inside the bar's left end, which is filled at both 30 and 31
    // percent and so has no reason to be painted again.
    EXPECT_FALSE(first.contains(QPoint(int(bar.left()) + 2, int(bar.center().y()))))
        << "the bar repaints between its fill's old and new end";
}

TEST_F(RowsAndButtons, TheDividerAndTheTrackFollowTheAppearanceAtOnce) {
    MinimalDivider divider;
    divider.resize(100, 1);
    // A load of zero leaves the track bare, so the middle of the bar shows the track and not the
    // fill.
    CoreRow row(CoreInfo{0, 0, 0}, 0, true, 0);
    row.resize(200, row.sizeHint().height());
    const QPoint trackPoint = row.frames().bar.center().toPoint();
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::oled, AppAppearanceMode::lcd}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        // The same widgets are rendered right after the switch with no event handled in between,
        // so colours kept from the previous mode would fail here.
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        const QColor stroke = ThemePalette::stroke(mode);
        EXPECT_TRUE(near(test::render(divider, Qt::black).pixelColor(50, 0), over(withAlpha(stroke, 0.35), Qt::black)));
        EXPECT_TRUE(
            near(test::render(row, Qt::black).pixelColor(trackPoint), over(withAlpha(stroke, 0.45), Qt::black)));
    }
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
            if (x >= f.value.left() && c.red() > 200 && c.green() < 160) redValue = true;
            if (x < f.label.right() && c != QColor(Qt::white)) labelInk = true;
            // One point is left free on each side for the soft edges of the glyphs. Between those
            // margins a single pixel that is not background means the two texts have left their
            // frames.
            if (x > f.label.right() + 1 && x < f.value.left() - 1) {
                ASSERT_EQ(c, QColor(Qt::white)) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(redValue);
    EXPECT_TRUE(labelInk);
}

}  // namespace
}  // namespace vantle
