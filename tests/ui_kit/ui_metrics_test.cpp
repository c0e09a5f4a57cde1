/*
 * Pins the numbers UIMetrics derives from a layout, a width and a font preset, then checks that
 * they reach real widgets. The factory tests call UIMetrics::make directly, while the fixture
 * tests put widgets under a MetricsReader, resize it or change the font preset, and read the
 * outcome back with UIMetrics::of or from the laid-out geometry. The stat grid is tested first as
 * column arithmetic and then as a child of a reader. The font preset lives in a store shared by
 * the whole process, so the fixture puts it back after each test.
 */
#include "settings/display_preferences_store.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/responsive_stat_grid.h"
#include "ui_kit/ui_metrics.h"

#include "support/defaults_sandbox.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantle {
namespace {

using L = ContentLayout;

TEST(UIMetricsFactory, LayoutWidthAndScale) {
    struct Case {
        const char* name;
        L layout;
        double width;
        FontSizePreset preset;
        double base;
        bool compact;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The base is 14 in a regular layout and 12 in a compact one, times the preset's scale: xlarge
    // is 22/14, so a popover gets 12 * 22/14 = 18.857. A NaN width means none is known yet, and
    // the layout's usual form is taken: regular for a window, compact for a popover.
    const Case cases[] = {
        {"narrow window", L::window, 419.9, FontSizePreset::medium, 12, true},
        {"window at 420", L::window, 420, FontSizePreset::medium, 14, false},
        {"wide popover", L::popover, 2000, FontSizePreset::medium, 12, true},
        {"xlarge window", L::window, 800, FontSizePreset::xlarge, 22, false},
        {"xlarge popover", L::popover, 800, FontSizePreset::xlarge, 18.857142857142858, true},
        {"small window", L::window, 800, FontSizePreset::small, 12.32, false},
        {"large compact", L::window, 100, FontSizePreset::large, 13.44, true},
        {"no width in a window", L::window, nan, FontSizePreset::medium, 14, false},
        {"no width in the popover", L::popover, nan, FontSizePreset::medium, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UIMetrics m = UIMetrics::make(c.layout, c.width, scale(c.preset));
        EXPECT_DOUBLE_EQ(m.base, c.base);
        EXPECT_EQ(m.compact, c.compact);
        // Spacing follows compactness alone. The xlarge window at 800 still expects 16, 88, 36 and
        // 40, with no font scale applied.
        EXPECT_EQ(m.hPad, c.compact ? 10 : 16);
        EXPECT_EQ(m.statCellMin, c.compact ? 72 : 88);
        EXPECT_EQ(m.graphHeight, c.compact ? 28 : 36);
        EXPECT_EQ(m.bubbleSpacer, c.compact ? 20 : 40);
    }
    // The default equals a window at 420, the narrowest width tested above that still comes out
    // regular.
    EXPECT_EQ(UIMetrics::environmentDefault(), UIMetrics::make(L::window, 420));
}

TEST(UIMetricsFactory, FontRoles) {
    const UIMetrics regular = UIMetrics::make(L::window, 800);
    const double multiples[] = {0.71, 0.79, 0.86, 1.0, 1.07, 1.14, 1.29};
    const FontRole roles[] = {FontRole::micro,    FontRole::caption, FontRole::label,    FontRole::body,
                              FontRole::headline, FontRole::title,   FontRole::statValue};
    // A role is a multiple of the base, so a caption in a regular window is 14 * 0.79 = 11.06.
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(regular.size(roles[i]), 14 * multiples[i]);
    EXPECT_DOUBLE_EQ(UIMetrics::make(L::window, 800, scale(FontSizePreset::small)).size(FontRole::statValue),
                     14 * 0.88 * 1.29);
    EXPECT_DOUBLE_EQ(UIMetrics::make(L::window, 800, scale(FontSizePreset::xlarge)).size(FontRole::body), 22);
}

TEST(UIMetricsFactory, FontsScaleTheDefaultUIFont) {
    // The desktop's point size differs between machines, so expectations are ratios to it. A base
    // of 14 stands for exactly the desktop size.
    const double desktop = QApplication::font().pointSizeF();
    const UIMetrics regular = UIMetrics::make(L::window, 800);
    const QFont body = regular.font(FontRole::body);
    EXPECT_DOUBLE_EQ(body.pointSizeF(), desktop);
    EXPECT_EQ(body.family(), UIMetrics::uiFontFamily());
    const QFont title =
        UIMetrics::make(L::window, 800, scale(FontSizePreset::xlarge)).font(FontRole::title, QFont::Bold);
    // Preset and role multiply: with a 10 point desktop font the title is 10 * 22/14 * 1.14, about
    // 17.91.
    EXPECT_NEAR(title.pointSizeF(), desktop * 22.0 / 14.0 * 1.14, 0.01);
    EXPECT_EQ(title.weight(), QFont::Bold);
    EXPECT_NEAR(UIMetrics::make(L::popover, 800).font(FontRole::caption).pointSizeF(), desktop * 12.0 / 14.0 * 0.79,
                0.01);
}

class MetricsInTheTree : public test::DefaultsSandbox {
protected:
    // The store outlives the test. A leftover xlarge would give the popover test a base of 18.86
    // where it expects 12.
    void TearDown() override {
        DisplayPreferencesStore::shared().setFontSize(FontSizePreset::medium);
        DefaultsSandbox::TearDown();
    }
};

// Counts the metrics changes a widget is told of.
class Listener : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == UIMetrics::changeEventType()) ++changes;
        return QWidget::event(e);
    }
};

TEST_F(MetricsInTheTree, EveryWidgetUnderAReaderSeesItsMetrics) {
    MetricsReader reader(L::window);
    auto* content = new QWidget;
    auto* nested = new Listener(content);
    // The label sits two levels below the content, so its metrics have to be found through its
    // ancestors.
    auto* label = new QLabel("text", nested);
    reader.setContent(content);
    reader.resize(600, 400);
    reader.show();
    EXPECT_EQ(UIMetrics::of(label), UIMetrics::make(L::window, 600));
    EXPECT_EQ(label->font().pointSizeF(), UIMetrics::make(L::window, 600).font(FontRole::body).pointSizeF());
    EXPECT_EQ(content->geometry(), reader.rect());

    QSignalSpy changed(&reader, &MetricsReader::metricsChanged);
    // Setting up and showing the reader may already have sent events, so only the difference from
    // here counts.
    const int before = nested->changes;
    reader.resize(419, 400);
    EXPECT_TRUE(UIMetrics::of(label).compact);
    EXPECT_EQ(UIMetrics::of(label).base, 12);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(nested->changes, before + 1);

    // A resize that keeps the metrics tells nobody.
    reader.resize(300, 200);
    // 419 and 300 are both compact with a base of 12, so the rebuilt metrics compare equal.
    EXPECT_EQ(changed.count(), 1);

    // The font-size preset rebuilds them at once.
    reader.resize(800, 400);
    DisplayPreferencesStore::shared().setFontSize(FontSizePreset::xlarge);
    EXPECT_EQ(UIMetrics::of(label).base, 22);
    EXPECT_EQ(label->font().pointSizeF(), UIMetrics::of(label).font(FontRole::body).pointSizeF());

    QWidget outside;
    EXPECT_EQ(UIMetrics::of(&outside), UIMetrics::environmentDefault());
}

TEST_F(MetricsInTheTree, ThePopoverIsCompactAtAnyWidth) {
    MetricsReader reader(L::popover);
    reader.resize(1200, 800);
    reader.show();
    EXPECT_TRUE(reader.metrics().compact);
    EXPECT_EQ(reader.metrics().base, 12);
}

TEST(ResponsiveStatGrid, ColumnsThatFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The count is width / minimum rounded down, but at least 1: 300 / 88 gives 3, 352 is exactly
    // 4 * 88, and 87, 0 and NaN fall back to one column.
    EXPECT_EQ(ResponsiveStatGrid::columnsFor(300, 88), 3);
    EXPECT_EQ(ResponsiveStatGrid::columnsFor(352, 88), 4);
    EXPECT_EQ(ResponsiveStatGrid::columnsFor(87, 88), 1);
    EXPECT_EQ(ResponsiveStatGrid::columnsFor(0, 88), 1);
    EXPECT_EQ(ResponsiveStatGrid::columnsFor(nan, 88), 1);
}

TEST_F(MetricsInTheTree, GridFollowsTheMetricsAbove) {
    MetricsReader reader(L::window);
    auto* grid = new ResponsiveStatGrid;
    reader.setContent(grid);
    // Seven cells are one more than the first row takes, which forces a second row.
    for (int i = 0; i < 7; ++i) {
        auto* cell = new QWidget;
        cell->setFixedHeight(20);
        grid->addCell(cell);
    }
    reader.resize(600, 300);
    reader.show();
    // Regular: cells of at least 88 points, six across 600.
    EXPECT_EQ(grid->columnCount(), 6);
    const auto cells = grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(cells[5]->geometry(), QRect(500, 0, 100, 20));
    EXPECT_EQ(cells[6]->geometry(), QRect(0, 28, 100, 20));  // 8 points below the first row
    // Two rows of 20 and the gap of 8 make 48.
    EXPECT_EQ(grid->heightForWidth(600), 48);

    // Narrow: compact metrics, cells of at least 72 points.
    reader.resize(400, 300);
    // 400 / 72 rounds down to 5 columns, each 400 / 5 = 80 wide, so the sixth cell starts the
    // second row.
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(cells[5]->geometry(), QRect(0, 28, 80, 20));

    // A hidden cell leaves its place to the next.
    cells[0]->hide();
    // Hiding a child only posts a layout request to its parent. Without delivering it here, the
    // old geometry would still be in place.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(cells[1]->geometry(), QRect(0, 0, 80, 20));
}

}  // namespace
}  // namespace vantle
