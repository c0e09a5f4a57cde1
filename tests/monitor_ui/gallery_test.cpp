// Every small monitor view together on one page, light and dark, saved for a
// person to look at; each must have drawn something inside its own frame.
#include "monitor_ui/battery_cpu_power_row.h"
#include "monitor_ui/core_row.h"
#include "monitor_ui/expanded_stat_panel.h"
#include "monitor_ui/graph_view.h"
#include "ui_kit/low_power_mode_badge.h"
#include "ui_kit/monitor_row.h"
#include "monitor_ui/power_graph_view.h"
#include "monitor_ui/stat_cell.h"
#include "monitor_ui/usage_bar_row.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/responsive_stat_grid.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace vantle {
namespace {

using Gallery = test::ViewTest;

// Two sines of different pace make a curve that looks like real load and is the same on each run.
// The values stay within base ± 1.4 × swing: 45 and 25 give 10 to 80, which suits a percentage,
// and 14 and 6 give 5.6 to 22.4, below the 30 passed with the power graph.
QList<double> wave(int count, double base, double swing) {
    QList<double> samples;
    for (int i = 0; i < count; ++i) samples.append(base + swing * std::sin(i / 3.0) + swing * 0.4 * std::sin(i * 1.7));
    return samples;
}

// Builds the page afresh for each appearance, after the mode is stored, so the views are
// constructed under the mode they are judged in. Colours are compared with the background of that
// same mode.
TEST_F(Gallery, EveryViewDrawsInsideItsFrame) {
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        MetricsReader reader(ContentLayout::window);
        auto* page = new QWidget;
        auto* stack = new QVBoxLayout(page);
        stack->setContentsMargins(16, 16, 16, 16);
        stack->setSpacing(10);
        QList<QWidget*> views;
        // Views added here are also remembered for the ink check below. Anything put straight into
        // a layout appears in the picture but is not checked by itself, as with the badges and
        // buttons.
        const auto add = [&](QWidget* view) {
            views.append(view);
            stack->addWidget(view);
        };
        auto* badges = new QHBoxLayout;
        badges->addWidget(new LowPowerModeBadge(false));
        badges->addWidget(new LowPowerModeBadge(true));
        badges->addStretch(1);
        badges->addWidget(new MinimalButton("Run Benchmark", [] {}));
        badges->addWidget(new MinimalButton(
            "Stop", [] {}, QColor(), true));
        // Joining the page's layout is what gives the badges and buttons their parent widget;
        // until then their own layout has none to offer.
        stack->addLayout(badges);
        add(new MonitorRow("Uptime", "3d 4h 12m"));
        add(new MonitorRow("Temperature", "71.5 °C", UICustomizationStore::temperatureColor(71.5)));
        add(new MinimalDivider);
        const double loads[] = {12, 48, 76, 97};
        // The last two arguments run through their four combinations, one per row, while the load
        // climbs from 12 to 97.
        for (int i = 0; i < 4; ++i) add(new CoreRow(CoreInfo{i, loads[i], 2400}, i, i < 2, i % 2));
        auto* graph = new GraphView(wave(60, 45, 25), UICustomizationStore::cpuColor(45));
        graph->setFixedHeight(36);
        add(graph);
        auto* power = new PowerGraphView(wave(60, 14, 6), ThemePalette::orange(), 30);
        power->setFixedHeight(36);
        add(power);
        // The figures agree with each other, as real readings would: 11.2 + 4.8 = 16 and 11.2 / 16
        // = 70 %. In the next row 310.4 of 460 is 67.5 %.
        add(new UsageBarRow({"Memory", 11.2, 4.8, 16, 70}, [] {}));
        add(new UsageBarRow({"My Data", 310.4, 149.6, 460, 67.5}, [] {}));
        // Remembered as one view, so ink in a single cell is enough for the whole grid to pass.
        auto* grid = new ResponsiveStatGrid;
        grid->addCell(new StatCell({"CPU", "37", "%", UICustomizationStore::cpuColor(37)}, [] {}));
        grid->addCell(new StatCell({"TEMP", "64", "°C", UICustomizationStore::temperatureColor(64)}, [] {}));
        grid->addCell(new StatCell({"MEMORY", "70", "%", ThemePalette::purple()}, [] {}));
        grid->addCell(new StatCell({"POWER", "15.0", "W", ThemePalette::orange()}, [] {}));
        add(grid);
        auto* panels = new QHBoxLayout;
        panels->setSpacing(int(BatteryCpuPowerRow::spacing(false)));
        for (const ExpandedStatPanel::Content& content :
             BatteryCpuPowerRow::panelsFor({{.isPresent = true, .levelPercent = 85, .chargeRateText = "−18.0 W"},
                                            "4h 20m",
                                            std::nullopt,
                                            {.totalUsage = 53.3, .packagePowerWatts = 15.0}})) {
            // These panels sit in a row of their own and not in the page's column, so they are
            // remembered by hand. Made singly instead of through the combined row, each of them
            // has to show ink for itself.
            auto* panel = new ExpandedStatPanel(content, [] {});
            views.append(panel);
            panels->addWidget(panel);
        }
        stack->addLayout(panels);
        // Takes up the spare height, so the 20 points added to the window below do not stretch the
        // views.
        stack->addStretch(1);
        reader.setContent(page);
        reader.resize(460, page->sizeHint().height() + 20);
        reader.show();

        const QColor background = ThemePalette::background(mode);
        // The screen has the window's picture once it has painted anything over its background.
        QImage image;
        // Grabs the screen anew on each try and looks at one pixel in sixteen, which is enough to
        // notice a painted page. The last grab stays in the image, and the checks and the saved
        // picture below use it.
        ASSERT_TRUE(test::spinUntil([&] {
            image = reader.screen()->grabWindow(reader.winId()).toImage();
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4) {
                    if (!test::near(image.pixelColor(x, y), background, 12)) return true;
                }
            }
            return false;
        })) << "the window was never painted";
        for (QWidget* view : views) {
            SCOPED_TRACE(view->metaObject()->className());
            // The picture is of the reader's window, so the view's corner is mapped into the
            // reader's coordinates. Picture pixels are then read as widget points, one to one.
            const QRect frame(view->mapTo(&reader, QPoint(0, 0)), view->size());
            // A view without any area would run no loop below and be reported as lacking ink,
            // hiding that the layout gave it no room.
            ASSERT_FALSE(frame.isEmpty());
            bool ink = false;
            // The bottom and right of a QRect are its last row and column, hence the inclusive
            // comparisons. Both loops end at the first pixel that differs from the background.
            for (int y = frame.top(); y <= frame.bottom() && !ink; ++y) {
                for (int x = frame.left(); x <= frame.right() && !ink; ++x) {
                    ink = !test::near(image.pixelColor(x, y), background, 12);
                }
            }
            EXPECT_TRUE(ink);
        }
        // Missing ink does not end the test, so the picture is still saved when a view has failed
        // and can be looked at.
        EXPECT_FALSE(test::saveArtifact(image, "monitor-views-" + rawValue(mode) + ".png").isEmpty());
    }
}

}  // namespace
}  // namespace vantle
