/*
 * Checks three clickable widgets that show a reading: a usage bar row, a small cell and an
 * expanded panel. Some tests compare only texts, equality and frame geometry; others render a
 * widget and look at pixels near those frames, or send clicks to points taken from them. The last
 * group counts layout requests and records painted areas, to show that a new reading costs no more
 * than it changes. Such a test first lets the widget settle, then starts counting, changes the
 * content and delivers the posted events, as leftovers of the first showing would otherwise be
 * counted too.
 */
#include "monitor_ui/expanded_stat_panel.h"
#include "monitor_ui/stat_cell.h"
#include "monitor_ui/usage_bar_row.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/view_test_support.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/vantle_motion.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

using test::near;
using test::over;
using test::withAlpha;

using test::inf;
using test::nan;

using StatWidgets = test::ViewTest;

// Only the percentage varies. The gigabytes are fixed and do not match it, which shows that each
// text comes from its own field: at 0% the row still says "12.3 GB used".
UsageBarRow::Content memory(double usedPercent) { return {"Memory", 12.345, 3.5, 16, usedPercent}; }

TEST(UsageBarRowTexts, PercentageAndGigabytes) {
    struct Case {
        UsageBarRow::Content content;
        const char* percent;
        const char* used;
        const char* free;
    };
    // Percentages are rounded to whole numbers and gigabytes to one decimal, so 37.4 gives 37% and
    // 12.345 gives 12.3. NaN and infinity both become a dash, without a unit or the words "used"
    // and "free".
    const Case cases[] = {
        {memory(0), "0%", "12.3 GB used", "3.5 GB free"},
        {memory(37.4), "37%", "12.3 GB used", "3.5 GB free"},
        {memory(100), "100%", "12.3 GB used", "3.5 GB free"},
        {{"Disk", nan, inf, 0, nan}, "—", "—", "—"},
    };
    for (const Case& c : cases) {
        const UsageBarRow::Texts texts = UsageBarRow::textsFor(c.content);
        EXPECT_EQ(texts.percent, c.percent);
        EXPECT_EQ(texts.used, c.used);
        EXPECT_EQ(texts.free, c.free);
    }
}

// Memory not read yet is NaN: a row that is assigned only what changed must
// not take it for a change at every pass.
TEST(UsageBarRowTexts, AnUnknownFigureThatStaysUnknownIsNoChange) {
    // A plain comparison of doubles calls NaN unequal to itself, so the content's == has to treat
    // two unknown figures as the same.
    const UsageBarRow::Content unread{"RAM", nan, nan, nan, nan};
    EXPECT_TRUE(unread == unread);
    // Sets one figure at a time to 1 and leaves the other three unknown. Each must count as a
    // change by itself, so that a first reading is not swallowed.
    for (int figure = 0; figure < 4; ++figure) {
        UsageBarRow::Content read = unread;
        // The pointers lead into this round's copy, so unread stays untouched for the next figure.
        double* figures[] = {&read.usedGB, &read.freeGB, &read.totalGB, &read.usedPercent};
        *figures[figure] = 1;
        EXPECT_FALSE(read == unread) << figure;
    }
}

TEST_F(StatWidgets, AUsageBarFillsTheUsedShare) {
    UsageBarRow row(memory(0));
    // The bar starts at 0 and must stand at 37.4 / 100 = 0.374 right after the new content is set.
    row.setContent(memory(37.4));
    EXPECT_DOUBLE_EQ(row.barFraction(), 0.374);
}

TEST_F(StatWidgets, AUsageBarPaintsTheAccentOverItsShareAndFollowsTheAccent) {
    UsageBarRow row(memory(37.4));
    row.resize(300, row.sizeHint().height());
    const QRectF bar = row.frames().bar;
    const int y = int(bar.center().y());
    // The expected colours are mixed over white, since the theme's stroke and the accent are both
    // drawn with some transparency.
    const QColor track = over(withAlpha(ThemePalette::stroke(AppAppearanceMode::light), 0.45), Qt::white);
    for (AccentPreset accent : {AccentPreset::cyan, AccentPreset::pink}) {
        SCOPED_TRACE(rawValue(accent).toStdString());
        // The same row is rendered again after the accent changes, so it has to pick up the new
        // colour without being rebuilt.
        UICustomizationStore::shared().setAccentPreset(accent);
        const QImage image = test::render(row);
        // The fill ends at 37.4% of the width. Sampling at 30% and at 45% stays clear of its edge,
        // where the colours blend.
        EXPECT_TRUE(near(image.pixelColor(int(bar.left() + bar.width() * 0.3), y),
                         over(withAlpha(color(accent), 0.75), Qt::white)));
        EXPECT_TRUE(near(image.pixelColor(int(bar.left() + bar.width() * 0.45), y), track));
    }
}

TEST_F(StatWidgets, WithoutAnActionAWidgetIsDisabledAndPressesRunNothing) {
    int presses = 0;
    const auto press = [&] { ++presses; };
    UsageBarRow row(memory(50));
    StatCell cell({"CPU", "42", "%", Qt::green});
    ExpandedStatPanel panel({"CPU", "4.2", "W", std::nullopt, Qt::green});
    for (QAbstractButton* widget : std::initializer_list<QAbstractButton*>{&row, &cell, &panel}) {
        widget->resize(200, widget->sizeHint().height());
        widget->show();
        // A widget built without an action is disabled, so the click that follows must run
        // nothing.
        EXPECT_FALSE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
    }
    EXPECT_EQ(presses, 0);

    // Setting an action later has to enable the widget. The row gets one too but is not clicked
    // here, so two presses are expected.
    row.setAction(press);
    cell.setAction(press);
    panel.setAction(press);
    // A cell and a panel take presses anywhere, their corners too.
    QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(1, 1));
    // The panel is 200 wide, so this is the lower right corner, well away from its texts.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(198, panel.height() - 2));
    EXPECT_EQ(presses, 2);
}

// A tile's new reading repaints it; only a size it wants anew (a subtitle,
// a longer value) asks the layout around it again.
TEST_F(StatWidgets, AnExpandedPanelAsksForALayoutOnlyWhenItsSizeChanges) {
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* panel = new ExpandedStatPanel({"CPU", "4.2", "W", std::nullopt, Qt::green});
    column->addWidget(panel);
    holder.resize(200, 200);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // Delivers the layout requests left from showing the holder, before the counter below is
    // attached.
    QCoreApplication::sendPostedEvents();
    const test::EventCounter layouts(&holder, QEvent::LayoutRequest);

    struct Case {
        ExpandedStatPanel::Content content;
        bool laidOut;
    };
    // The cases run in this order on one panel, each against the one before. A new value of equal
    // width and a new colour need no layout; the subtitle adds a line and does.
    const Case cases[] = {
        {{"CPU", "4.3", "W", std::nullopt, Qt::green}, false},
        {{"CPU", "4.3", "W", std::nullopt, Qt::red}, false},
        {{"CPU", "4.3", "W", QStringLiteral("peak 9.1 W"), Qt::red}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.value.toStdString() + (c.content.subtitle ? " with a subtitle" : ""));
        const int before = layouts.count;
        panel->setContent(c.content);
        // A layout request is posted, not sent at once, so it reaches the counter only when the
        // queue is delivered.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(panel->content(), c.content);
        EXPECT_EQ(layouts.count > before, c.laidOut);
    }
    // The request must also have had its effect: the panel is now tall enough for the extra line.
    EXPECT_GE(panel->height(), panel->sizeHint().height()) << "the subtitle got its room";
}

TEST_F(StatWidgets, AUsageBarRowTakesPressesOnItsTextsAndBarOnly) {
    int presses = 0;
    UsageBarRow row(memory(50), [&] { ++presses; });
    row.resize(300, row.sizeHint().height());
    row.show();
    // The row is 300 wide, with one text at the left end and one at the right end of both header
    // and footer. The middle, at 150, therefore hits empty space in those lines but the bar in
    // between.
    const UsageBarRow::Frames f = row.frames();
    QTest::mouseClick(&row, Qt::LeftButton, {},
                      QPoint(150, int(f.header.center().y())));  // between label and percentage
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, int(f.footer.center().y())));  // between used and free
    EXPECT_EQ(presses, 0);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, int(f.bar.center().y())));
    // Just inside the left end, on the label; the next click is on the free gigabytes at the right
    // end.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(3, int(f.header.center().y())));
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(297, int(f.footer.center().y())));
    EXPECT_EQ(presses, 3);
}

TEST_F(StatWidgets, AnExpandedPanelKeepsItsMinimumHeightAndDropsEmptyLines) {
    struct Case {
        const char* name;
        ContentLayout layout;
        ExpandedStatPanel::Content content;
        bool unit, subtitle;
        int minimumHeight;
    };
    // A missing subtitle and an empty one must both leave out the line, and an empty unit leaves
    // out the unit. The minimum height is 76 in a window and 64 in a popover.
    const Case cases[] = {
        {"regular, no subtitle", ContentLayout::window, {"CPU", "4.2", "W", std::nullopt, Qt::green}, true, false, 76},
        {"compact, empty subtitle", ContentLayout::popover, {"CPU", "4.2", "W", QString(), Qt::green}, true, false, 64},
        {"compact, no unit", ContentLayout::popover, {"CHARGE", "N/A", "", "desktop", QColor()}, false, true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetricsReader reader(c.layout);
        reader.resize(600, 200);
        auto* panel = new ExpandedStatPanel(c.content);
        // The panel takes its compact or regular measures from the reader around it, so it is put
        // inside before its frames and size are read.
        reader.setContent(panel);
        EXPECT_EQ(panel->content().showsUnit(), c.unit);
        EXPECT_EQ(panel->frames().subtitle.has_value(), c.subtitle);
        EXPECT_GE(panel->sizeHint().height(), c.minimumHeight);
        EXPECT_LT(panel->sizeHint().height(), c.minimumHeight + 8) << "a short panel stays at its minimum";
        // Lines stay inside the padding, centred in the panel.
        panel->resize(200, panel->sizeHint().height());
        const ExpandedStatPanel::Frames f = panel->frames();
        const double padding = ExpandedStatPanel::verticalPadding(c.layout == ContentLayout::popover);
        // The lowest line is the subtitle if there is one, otherwise the value.
        const double bottom = f.subtitle ? f.subtitle->bottom() : f.value.bottom();
        EXPECT_GE(f.title.top(), padding);
        // The gap above the title equals the gap below the last line, give or take one point of
        // rounding.
        EXPECT_NEAR(f.title.top(), panel->height() - bottom, 1.0);
    }
}

TEST_F(StatWidgets, APanelDrawsItsValueInItsColourAndTheUnitBesideIt) {
    ExpandedStatPanel panel({"CPU", "88.8", "W", "on battery", ThemePalette::red()});
    panel.resize(220, panel.sizeHint().height());
    const QImage image = test::render(panel);
    // Only this line is scanned, so the grey found below cannot come from the title or the
    // subtitle.
    const QRectF line = panel.frames().value;
    int red = 0;
    int grey = 0;
    for (int x = 0; x < 220; ++x) {
        for (int y = int(line.top()); y < int(line.bottom()); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Strong red with little green and blue can only be the value. Grey has nearly equal
            // red and blue, and the limit of 200 keeps out the white background; it counts only
            // right of the centre at 110, where the unit stands.
            if (c.red() > 200 && c.green() < 150 && c.blue() < 150) ++red;
            if (x > 110 && std::abs(c.red() - c.blue()) < 20 && c.red() < 200) ++grey;
        }
    }
    EXPECT_GT(red, 20) << "the value in red";
    EXPECT_GT(grey, 5) << "the unit in grey right of the centre";
}

TEST_F(StatWidgets, AStatCellCentresItsThreeLines) {
    StatCell cell({"TEMP", "61", "°C", ThemePalette::orange()});
    cell.resize(100, 80);
    const StatCell::Frames f = cell.frames();
    // Equal room above the title and below the unit means that the three lines are centred as one
    // block.
    EXPECT_NEAR(f.title.top(), 80 - f.unit.bottom(), 1.0);
    // The lines are exactly 3 apart.
    EXPECT_EQ(f.value.top(), f.title.bottom() + 3);
    EXPECT_EQ(f.unit.top(), f.value.bottom() + 3);
    const QImage image = test::render(cell);
    bool orange = false;
    // Walks along the middle of the value line and stops at the first orange pixel. The range for
    // green tells orange from both red and yellow.
    for (int x = 30; x < 70 && !orange; ++x) {
        const QColor c = image.pixelColor(x, int(f.value.center().y()));
        orange = c.red() > 200 && c.green() > 80 && c.green() < 190 && c.blue() < 100;
    }
    EXPECT_TRUE(orange);
}

TEST_F(StatWidgets, ANewReadingAsksForALayoutOnlyWhenItNeedsAnotherSize) {
    struct Case {
        const char* name;
        const char* value;
        bool relayout;
    };
    // Each case gets its own holder and a fresh cell showing 71, so the cases do not depend on
    // each other. "58" must take the same width as "71"; ten digits cannot fit in it.
    const Case cases[] = {
        {"the same digits", "71", false},
        {"a value as wide", "58", false},
        {"a far wider value", "1234567890", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget holder;
        auto* box = new QVBoxLayout(&holder);
        auto* cell = new StatCell({"TEMP", "71", "°C", QColor()});
        box->addWidget(cell);
        holder.show();
        QCoreApplication::sendPostedEvents();
        const test::EventCounter requests(&holder, QEvent::LayoutRequest);
        cell->setContent({"TEMP", c.value, "°C", QColor()});
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(requests.count > 0, c.relayout);
        // Holds for the wide value too: the layout has to widen the cell, not cut the text.
        EXPECT_GE(cell->width(), cell->sizeHint().width()) << "the layout gives the cell what it asks for";
    }
}

// A new reading repaints the lines it changes, from the roll's first frame
// on: the lines that stay are not drawn again for it.
TEST_F(StatWidgets, ANewReadingRepaintsOnlyTheLinesItChanges) {
    // The paint of interest is the first frame of a rolling number, so animations have to be on.
    VantleMotion::setAnimationsEnabled(true);
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* cell = new StatCell({"TEMP", "71", "°C", QColor()});
    auto* panel = new ExpandedStatPanel({"POWER", "12.5", "W", std::nullopt, QColor()}, {});
    // The figures agree with each other: 120 of 500 GB is 24%.
    UsageBarRow::Content disk{"Macintosh HD", 120, 380, 500, 24};
    auto* bar = new UsageBarRow(disk, {});
    for (QWidget* w : std::initializer_list<QWidget*>{cell, panel, bar}) box->addWidget(w);
    host.resize(240, 320);
    // The recorders are attached before the host is shown. Waiting for one paint from each widget
    // then puts the first full paint behind us; it would otherwise be taken for the answer to a
    // change.
    const test::PaintedAreas cellPaints(cell), panelPaints(panel), barPaints(bar);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(test::spinUntil(
        [&] { return !cellPaints.areas.isEmpty() && !panelPaints.areas.isEmpty() && !barPaints.areas.isEmpty(); }));

    // The first paint after a change, once it comes.
    const auto nextPaint = [](const test::PaintedAreas& paints, const std::function<void()>& change) {
        // The index noted before the change picks the first paint after it, even if more frames
        // have come by the time the wait ends. If none comes, the result is an empty region, which
        // intersects nothing; the isEmpty checks keep that from passing as a small repaint.
        const qsizetype before = paints.areas.size();
        change();
        return test::spinUntil([&] { return paints.areas.size() > before; }) ? paints.areas[before] : QRegion();
    };
    const QRegion cellPaint = nextPaint(cellPaints, [&] { cell->setContent({"TEMP", "72", "°C", QColor()}); });
    EXPECT_FALSE(cellPaint.isEmpty());
    // toAlignedRect() rounds outwards to whole pixels, so even a repaint touching the title's edge
    // would fail here.
    EXPECT_FALSE(cellPaint.intersects(cell->frames().title.toAlignedRect()));
    EXPECT_FALSE(cellPaint.intersects(cell->frames().unit.toAlignedRect()));
    const QRegion panelPaint = nextPaint(panelPaints, [&] {
        panel->setContent({"POWER", "13.1", "W", std::nullopt, QColor()});
    });
    EXPECT_FALSE(panelPaint.isEmpty());
    EXPECT_FALSE(panelPaint.intersects(panel->frames().title.toAlignedRect()));

    // The percentage alone rolls; new gigabytes repaint the footer too.
    disk.usedPercent = 30;
    // The gigabytes are unchanged, so the footer must stay out of this paint.
    const QRegion percentPaint = nextPaint(barPaints, [&] { bar->setContent(disk); });
    EXPECT_FALSE(percentPaint.isEmpty());
    EXPECT_FALSE(percentPaint.intersects(bar->frames().footer.toAlignedRect()));
    // 150 of 500 GB is the 30% already set, so only the footer's figures are new this time.
    disk.usedGB = 150;
    disk.freeGB = 350;
    const QRegion footerPaint = nextPaint(barPaints, [&] { bar->setContent(disk); });
    // An empty region would fail this check by itself, so no separate test for one is needed.
    EXPECT_TRUE(footerPaint.intersects(bar->frames().footer.toAlignedRect()));
}

}  // namespace
}  // namespace vantle
