// The Monitor tab's legacy column over fixture monitors: what each row shows,
// which taps open which popup, which settings hide which rows, and the tool
// rows driving the real stress tester and benchmark.
#include "monitor_ui/core_row_stack.h"
#include "monitor_ui/legacy_monitor_column.h"

#include "monitor_ui/battery_cpu_power_row.h"
#include "monitor_ui/core_row.h"
#include "monitor_ui/estimated_temp_banner.h"
#include "monitor_ui/graph_view.h"
#include "monitor_ui/legacy_benchmark_block.h"
#include "monitor_ui/legacy_stress_row.h"
#include "ui_kit/low_power_mode_badge.h"
#include "ui_kit/monitor_row.h"
#include "monitor_ui/monitor_tab_content.h"
#include "monitor_ui/usage_bar_row.h"
#include "settings/display_preferences_store.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/file_opens.h"
#include "support/fixture_monitors.h"
#include "support/own_process.h"
#include "support/view_test_support.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include <gtest/gtest.h>

#include <memory>

namespace vantle {
namespace {

using test::drainMainThread;
using test::spinUntil;

// Each test starts with eight cores that have two load samples behind them. The tests share three
// things from the base fixture: the monitors in `fixture`, the window `host` that show() fills,
// and `detail`, the popup that is open at the moment. Monitors are changed directly, and the
// column is read back after the event loop has turned.
class LegacyColumn : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        FixtureMonitorsTest::SetUp();
        fixture->sampleLoad({62, 48, 55, 71, 18, 12, 25, 9});
        // These are the loads every test starts from. The repaint test sends the last value, 11,
        // for the eighth core again so that this row stays unchanged. Change the two together.
        fixture->sampleLoad({58, 52, 61, 66, 22, 15, 20, 11});
    }
    // Must run before column(), which looks for the tab this puts into the host. The default size
    // is a window; popover tests pass their own layout and size.
    MonitorTabContent& show(ContentLayout layout = ContentLayout::window, QSize size = {520, 1100}) {
        return showMonitorTab(layout, size);
    }
    // Looks the tab up on every call and dereferences the result unchecked, so calling it before
    // show() is a null dereference. A tab built outside the host, as in the test without a
    // battery, is not found here.
    LegacyMonitorColumn& column() { return *host->findChild<MonitorTabContent*>()->legacyColumn(); }
};

TEST_F(LegacyColumn, ShowsTheMonitorsReadingsAndFollowsTheirChanges) {
    show();
    LegacyMonitorColumn& c = column();
    const CPUMonitor& cpu = fixture->cpu;

    // Cells go by position: 0 base clock, 1 boost, 2 temperature, 3 cores. The expected texts are
    // formatted from the monitor's own values where these may be smoothed or computed, so the test
    // checks what the column shows and not how the monitor measures.
    EXPECT_EQ(c.statCell(0)->content().title, "BASE");
    EXPECT_EQ(c.statCell(0)->content().value, QString::number(qRound(cpu.baseClock())));
    EXPECT_EQ(c.statCell(1)->content().color, UICustomizationStore::shared().accentColor());
    EXPECT_EQ(c.statCell(2)->content().value, QString::asprintf("%.0f", cpu.temperature()));
    EXPECT_EQ(c.statCell(3)->content().value, "8");
    EXPECT_EQ(c.cpuUsageLabel()->text(), QString::asprintf("%.1f%%", cpu.totalUsage()));
    EXPECT_EQ(c.cpuGraph()->history(), cpu.usageHistory());
    EXPECT_EQ(c.memoryBar()->content().label, "RAM");
    EXPECT_EQ(c.diskBar()->content().label, "SSD · " + cpu.diskVolumeName());
    ASSERT_EQ(c.coreRows().size(), 8);
    EXPECT_EQ(c.coreRows()[3]->core().usage, cpu.cores()[3].usage);
    EXPECT_FALSE(c.lowPowerBadge()->isVisible());
    EXPECT_FALSE(c.bitcoinSection()->isVisible());  // no price yet
    test::saveWidgetArtifact(host.get(), "monitor-legacy-window.png");

    // A new sample reaches the rows at the next turn of the event loop.
    fixture->sampleLoad({95, 97, 92, 99, 90, 88, 93, 91});
    drainMainThread();
    EXPECT_EQ(c.cpuUsageLabel()->text(), QString::asprintf("%.1f%%", cpu.totalUsage()));
    EXPECT_EQ(c.cpuUsageLabel()->color(), UICustomizationStore::cpuColor(cpu.totalUsage()));
    // A core row holds the raw sample, so a literal works here, while the total above is compared
    // with the monitor because it is smoothed.
    EXPECT_EQ(c.coreRows()[0]->core().usage, 95);

    ASSERT_TRUE(fixture->publishPrice(67012.4));
    drainMainThread();
    EXPECT_TRUE(c.bitcoinSection()->isVisible());
    // 67012.4 appears without decimals and without a thousands separator.
    EXPECT_EQ(c.bitcoinRow()->value(), "$67012");
}

TEST_F(LegacyColumn, OpenItWalksNoProcessTable) {
    fixture->sampleProcesses({{4127, "clang", 182.4, 2310}});
    test::FileOpens opens(fixture->machine.root() + "/proc/4127");
    // Without a working watch the count would stay 0 and the test would pass whatever the column
    // did.
    ASSERT_TRUE(opens.isWatching());
    // The taller popover brings far more of the column into view, so a list that started only once
    // visible would be noticed too.
    for (const QSize size : {QSize(360, 580), QSize(520, 2800)}) {
        show(ContentLayout::popover, size);
        drainMainThread();
        // A walk started would have queued its first pass at once.
        fixture->processes.queue().sync([] {});
        EXPECT_FALSE(fixture->processes.isRunning()) << "no list of processes in the column";
        EXPECT_EQ(opens.count(), 0) << size.width() << "x" << size.height();
    }
}

TEST_F(LegacyColumn, ANewSampleRepaintsTheRowsThatChangedAndNotTheColumnAroundThem) {
    show();
    LegacyMonitorColumn& c = column();
    const test::EventCounter columnPaints(&c, QEvent::Paint);
    const test::EventCounter rowPaints(c.coreRows()[0], QEvent::Paint);
    const test::EventCounter quietRowPaints(c.coreRows()[7], QEvent::Paint);
    test::settleLayouts();
    // Every layout request of a block climbs to the column: count them where they start.
    const test::EventCounter usageLayouts(c.cpuUsageLabel()->parentWidget(), QEvent::LayoutRequest);
    const QString usageBefore = c.cpuUsageLabel()->text();
    // Seven cores change and the eighth stays at 11. The mean load goes from 305 / 8 = 38.1 to 665
    // / 8 = 83.1. Both have two digits before the point, as has anything smoothed between them, so
    // the usage text keeps its length and has no reason to ask for a new layout.
    fixture->sampleLoad({95, 97, 92, 99, 90, 88, 93, 11});
    drainMainThread();
    // The rows that changed paint in one pass; the others would have painted in it too.
    ASSERT_TRUE(test::spinUntil([&] { return rowPaints.count > 0; }));
    EXPECT_EQ(quietRowPaints.count, 0) << "its load did not change";
    EXPECT_EQ(columnPaints.count, 0);
    // Shows that the label did take a new text; otherwise the absence of layout requests below
    // would prove nothing.
    EXPECT_NE(c.cpuUsageLabel()->text(), usageBefore);
    EXPECT_EQ(usageLayouts.count, 0) << "a new usage of the same width lays nothing out";

    // Rows filling themselves show the panel's colour, buttons among them.
    const QColor panel = ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode());
    const QImage image = host->grab().toImage();
    for (QWidget* row : std::initializer_list<QWidget*>{c.statCell(0), c.memoryBar(), c.coreRows()[0]}) {
        SCOPED_TRACE(row->metaObject()->className());
        // Above the middle of the row: no text, bar or graph there.
        const QPoint blank = row->mapTo(host.get(), QPoint(row->width() / 2, 1));
        // rgb() reduces both colours to 8 bits a channel with full alpha. Comparing the QColor
        // values themselves would also compare their spec and their finer internal precision.
        EXPECT_EQ(image.pixelColor(blank).rgb(), panel.rgb());
    }
}

TEST_F(LegacyColumn, TheEstimateBannerSitsUnderTheHeaderExactlyWhileTheTemperatureIsAnEstimate) {
    show();
    LegacyMonitorColumn& c = column();
    // Idle, so that hot sensors are taken to be wrong; the load is smoothed on its way down.
    for (int i = 0; i < 10 && fixture->cpu.totalUsage() >= 10; ++i) fixture->sampleLoad(QList<double>(8, 2));
    ASSERT_LT(fixture->cpu.totalUsage(), 10);
    const auto statsTop = [&] { return c.statCell(0)->mapTo(&c, QPoint()).y(); };
    // Plausible sensors at idle give a measured temperature, so the banner is hidden while the
    // reference position of the stat cells is taken.
    fixture->cpu.samplePower({false, platform::ThermalState::Nominal, {52, 54, 55}});
    test::settleLayouts();
    const int statsTopWithout = statsTop();

    struct Sample {
        const char* what;
        std::vector<double> readings;
        bool estimated;
    };
    // The order matters: the reference state is measured, and each sample flips it, so the banner
    // is seen appearing and disappearing twice, once for missing sensors and once for implausible
    // ones.
    const Sample samples[] = {
        {"no sensors", {}, true},
        {"die sensors", {52, 54, 55}, false},
        {"hot sensors at idle", {104, 105, 106}, true},
        {"die sensors again", {48, 50}, false},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        fixture->cpu.samplePower({false, platform::ThermalState::Nominal, s.readings});
        // Checks the monitor's verdict first, so that a change in how it judges sensors is not
        // mistaken for a fault of the banner.
        ASSERT_EQ(fixture->cpu.isTemperatureEstimated(), s.estimated) << fixture->cpu.tempSource().toStdString();
        test::settleLayouts();
        EXPECT_EQ(c.bannerSection()->isVisible(), s.estimated);
        // Shown, it pushes the rows below down by its height; hidden, nothing else moves.
        EXPECT_EQ(statsTop(), statsTopWithout + (s.estimated ? c.bannerSection()->height() : 0));
        if (s.estimated) {
            const QRect banner = c.banner()->geometry();
            EXPECT_EQ(banner.left(), int(UIMetrics::of(&c).hPad));
            // QRect::right() is left + width - 1, hence the extra 1. In a section 300 wide, a
            // banner from 10 to 289 leaves 300 - 1 - 289 = 10 on the right. The bottom gap below
            // is worked out the same way.
            EXPECT_EQ(c.bannerSection()->width() - 1 - banner.right(), int(UIMetrics::of(&c).hPad));
            EXPECT_EQ(banner.top(), 0);
            EXPECT_EQ(c.bannerSection()->height() - 1 - banner.bottom(), 8);
            EXPECT_EQ(c.banner()->label()->text(), "Temperature estimated on this machine");
        }
    }
    // The last sample in the table hid the banner; empty readings bring it back for the saved
    // picture.
    fixture->cpu.samplePower({false, platform::ThermalState::Nominal, {}});
    test::saveWidgetArtifact(host.get(), "monitor-legacy-window-estimate.png");
}

TEST_F(LegacyColumn, EachReadingTogglesItsDetailPopup) {
    show();
    LegacyMonitorColumn& c = column();
    // Without a battery its panels are disabled, and the battery tap below could not work.
    ASSERT_TRUE(fixture->battery.isPresent());
    struct Tap {
        const char* element;
        QAbstractButton* target;
        std::optional<StatDetailKind> after;
    };
    // The taps form one sequence over the shared `detail`, so each expected result depends on the
    // tap before it. BASE sets clock; BOOST asks for clock again and clears it; TEMP then opens
    // from nothing, and CORES replaces temperature without a closing step between. Reordering or
    // removing an entry changes what the following ones should give.
    const Tap taps[] = {
        {"BASE opens the clock popup", c.statCell(0), StatDetailKind::clock},
        {"BOOST asks for the same kind and closes it", c.statCell(1), std::nullopt},
        {"TEMP", c.statCell(2), StatDetailKind::temperature},
        {"CORES replaces it", c.statCell(3), StatDetailKind::cores},
        {"RAM", c.memoryBar(), StatDetailKind::memory},
        {"SSD", c.diskBar(), StatDetailKind::storage},
        {"battery panel", c.powerRow()->panel(0), StatDetailKind::battery},
        {"CPU power panel", c.powerRow()->panel(2), StatDetailKind::cpuPower},
        {"CPU power again closes it", c.powerRow()->panel(2), std::nullopt},
    };
    for (const Tap& tap : taps) {
        // click() does nothing on a disabled button, so this tells a disabled target apart from a
        // tap that set the wrong popup.
        ASSERT_TRUE(tap.target->isEnabled()) << tap.element;
        tap.target->click();
        EXPECT_EQ(detail, tap.after) << tap.element;
    }
}

TEST_F(LegacyColumn, WithoutABatteryTheBatteryPanelsAreDisabledAndCpuPowerStillOpens) {
    test::FixtureTree removed(QStringLiteral("battery/sysfs/removed"));
    // Declared before the reader, so it is destroyed after it: the tab placed in the reader refers
    // to this monitor.
    BatteryMonitor noBattery(BatteryMonitor::Sources{removed.root(), removed.root() + "/no-tools", 2000});
    // The snapshot is collected on the monitor's own queue, and sync waits for it. The main thread
    // must then turn before isPresent() shows the result.
    noBattery.queue().sync([&] { noBattery.collectSnapshot(); });
    drainMainThread();
    ASSERT_FALSE(noBattery.isPresent());
    MonitorTabMonitors monitors = fixture->monitors();
    MetricsReader reader(ContentLayout::window);
    // Built by hand because show() uses the fixture's monitors. The list is positional: the second
    // entry is the battery monitor, replaced here, and the others are the fixture's. The two
    // callbacks read and write the same `detail` as in the other tests.
    auto* tab = new MonitorTabContent(
        ContentLayout::window,
        {[this] { return detail; }, [this](std::optional<StatDetailKind> kind) { detail = kind; }},
        {monitors.cpu, noBattery, monitors.network, monitors.stress, monitors.bench, monitors.btc, monitors.gpu,
         monitors.disk, monitors.processes, monitors.sensors, monitors.weather});
    reader.setContent(tab);
    BatteryCpuPowerRow* row = tab->legacyColumn()->powerRow();
    // Panels 0 and 1 belong to the battery and panel 2 to CPU power, which must keep working on
    // its own.
    EXPECT_FALSE(row->panel(0)->isEnabled());
    EXPECT_FALSE(row->panel(1)->isEnabled());
    row->panel(2)->click();
    EXPECT_EQ(detail, StatDetailKind::cpuPower);
}

TEST_F(LegacyColumn, MonitorSettingsHideTheirRowsAtOnce) {
    show();
    LegacyMonitorColumn& c = column();
    struct Switch {
        const QString& key;
        QWidget* section;
    };
    const Switch switches[] = {
        {SettingsKeys::showNetworkUI, c.networkSection()},
        {SettingsKeys::showStressUI, c.stressSection()},
        {SettingsKeys::showBenchmarkUI, c.benchmarkSection()},
    };
    for (const Switch& s : switches) {
        EXPECT_TRUE(s.section->isVisible()) << s.key.toStdString();  // absent means shown
        // The section follows the setting once the main thread has turned, not inside setBool.
        // Each key is set back to true, so the next one is tested with the other sections shown.
        defaults().setBool(s.key, false);
        drainMainThread();
        EXPECT_FALSE(s.section->isVisible()) << s.key.toStdString();
        defaults().setBool(s.key, true);
        drainMainThread();
        EXPECT_TRUE(s.section->isVisible()) << s.key.toStdString();
    }
}

TEST_F(LegacyColumn, StressRowStartsAndStopsTheLoadAndStopStaysEnabledWhileTheBenchmarkRuns) {
    show();
    LegacyStressRow* stress = column().stressRow();
    LegacyBenchmarkBlock* bench = column().benchmarkBlock();
    EXPECT_EQ(stress->button()->text(), "Start");
    EXPECT_EQ(stress->button()->tint(), ThemePalette::orange());
    EXPECT_FALSE(stress->elapsedLabel()->isVisible());

    stress->button()->click();
    // The click starts the load at once, while the row's text, tint and elapsed time are checked
    // only after the main thread has turned.
    ASSERT_TRUE(fixture->stress.isRunning());
    drainMainThread();
    EXPECT_EQ(stress->button()->text(), "Stop");
    EXPECT_EQ(stress->button()->tint(), ThemePalette::red());
    EXPECT_TRUE(stress->elapsedLabel()->isVisible());
    EXPECT_EQ(stress->elapsedLabel()->text(), "00:00");
    // The benchmark cannot start under load, and says "Run".
    EXPECT_FALSE(bench->button()->isEnabled());
    EXPECT_EQ(bench->button()->text(), "Run");

    // A benchmark started elsewhere: the running load can still be stopped here.
    fixture->bench.run();
    drainMainThread();
    EXPECT_TRUE(stress->button()->isEnabled());
    stress->button()->click();
    EXPECT_FALSE(fixture->stress.isRunning());
    drainMainThread();
    // Now the benchmark runs alone: the stress test cannot start beside it.
    EXPECT_EQ(stress->button()->text(), "Start");
    // The button is disabled only for starting. A rule that disabled it whenever the benchmark
    // runs would have failed the check above, where it still said "Stop".
    EXPECT_FALSE(stress->button()->isEnabled());
}

TEST_F(LegacyColumn, BenchmarkBlockShowsStageProgressAndScores) {
    show();
    LegacyBenchmarkBlock* bench = column().benchmarkBlock();
    EXPECT_EQ(bench->singleCoreLabel()->text(), "—");
    EXPECT_EQ(bench->multiCoreLabel()->text(), "—");
    EXPECT_FALSE(bench->progressBar()->isVisible());
    EXPECT_FALSE(bench->stageLabel()->isVisible());

    bench->button()->click();
    // Scores reach the view through the main thread: before it turns, none can
    // have come in, however fast the first stage runs on a loaded machine.
    EXPECT_EQ(bench->singleCoreLabel()->text(), "—");
    drainMainThread();
    EXPECT_TRUE(fixture->bench.isRunning());
    EXPECT_EQ(bench->button()->text(), "Running…");
    EXPECT_FALSE(bench->button()->isEnabled());
    EXPECT_TRUE(bench->progressBar()->isVisible());
    // The stage name arrives later than the running state, so it is waited for and not expected
    // right after the first turn.
    ASSERT_TRUE(spinUntil([&] { return !bench->stageLabel()->text().isEmpty(); }));
    EXPECT_TRUE(bench->stageLabel()->isVisible());
    test::saveWidgetArtifact(bench, "monitor-legacy-benchmark-running.png");

    ASSERT_TRUE(spinUntil([&] { return !fixture->bench.isRunning(); }, 20000));
    drainMainThread();
    EXPECT_FALSE(bench->progressBar()->isVisible());
    EXPECT_FALSE(bench->stageLabel()->isVisible());
    // The scores are optionals dereferenced unchecked, so they are read only after the run has
    // ended. The drain before this lets the labels catch up with them.
    EXPECT_EQ(bench->singleCoreLabel()->text(), QString::asprintf("%.0f", *fixture->bench.singleCoreScore()));
    EXPECT_EQ(bench->multiCoreLabel()->text(), QString::asprintf("%.0f", *fixture->bench.multiCoreScore()));
    EXPECT_EQ(bench->button()->text(), "Run");
    EXPECT_TRUE(bench->button()->isEnabled());
}

TEST_F(LegacyColumn, AMutedStressTestKeepsShowingStart) {
    show();
    fixture->muted = true;
    LegacyStressRow* stress = column().stressRow();
    stress->button()->click();
    // Gives a wrongly started test the chance to reach the button before its text is checked.
    drainMainThread();
    EXPECT_FALSE(fixture->stress.isRunning());
    EXPECT_EQ(stress->button()->text(), "Start");
}

TEST_F(LegacyColumn, CompactMetricsNarrowTheInsetsAndThePopoverScrolls) {
    MonitorTabContent& tab = show(ContentLayout::popover, {312, 540});
    EXPECT_TRUE(UIMetrics::of(&column()).compact);
    // Also what makes the two pictures differ: if the column fitted, the scroll bar's maximum
    // would equal its minimum and the second would show the top again.
    EXPECT_GT(column().height(), tab.scrollArea()->viewport()->height());  // the column scrolls
    // The insets are on the layout of the power row's grandparent. Adding or removing a wrapper
    // around the row makes this walk end at another widget.
    EXPECT_EQ(column().powerRow()->parentWidget()->parentWidget()->layout()->contentsMargins().left(), 6);
    test::saveWidgetArtifact(host.get(), "monitor-legacy-popover-top.png");
    tab.scrollArea()->verticalScrollBar()->setValue(tab.scrollArea()->verticalScrollBar()->maximum());
    test::saveWidgetArtifact(host.get(), "monitor-legacy-popover-bottom.png");
}

TEST(LegacyColumnTexts, FormatsAndPlacements) {
    EXPECT_EQ(LegacyStressRow::elapsedText(0), "00:00");
    EXPECT_EQ(LegacyStressRow::elapsedText(59), "00:59");
    EXPECT_EQ(LegacyStressRow::elapsedText(60), "01:00");
    // Minutes are not carried into hours: 6000 / 60 = 100, so the field grows to three digits.
    EXPECT_EQ(LegacyStressRow::elapsedText(6000), "100:00");
    EXPECT_EQ(LegacyBenchmarkBlock::scoreText(std::nullopt), "—");
    EXPECT_EQ(LegacyBenchmarkBlock::scoreText(1234.6), "1235");
    // An empty volume name leaves the separator and its trailing space in place.
    EXPECT_EQ(LegacyMonitorColumn::diskLabel(""), "SSD · ");
    EXPECT_EQ(LegacyMonitorColumn::coreCountsText(10, 10), "10P / 10L");

    // Lists the labels of all cores in index order. Efficiency cores come first and the numbering
    // restarts with the performance cores: with 4 of 10, index 3 gives E4 and index 4 gives P1.
    const auto labels = [](int cores, int efficiency) {
        QStringList out;
        for (int i = 0; i < cores; ++i) {
            const auto place = CoreRowStack::placementFor(i, efficiency);
            out << CoreRow::labelText(place.isEfficiency, place.clusterIndex);
        }
        return out.join(' ');
    };
    EXPECT_EQ(labels(10, 4), "E1 E2 E3 E4 P1 P2 P3 P4 P5 P6");
    // Without efficiency cores the numbering starts at P1 from index 0.
    EXPECT_EQ(labels(10, 0), "P1 P2 P3 P4 P5 P6 P7 P8 P9 P10");

    // A temperature of 0 takes the colour the limits give 0.
    const auto cells = LegacyMonitorColumn::statCellsFor(2400, 4400, 0, 12);
    EXPECT_EQ(cells[2].value, "0");
    EXPECT_EQ(cells[2].color, UICustomizationStore::temperatureColor(0));
    EXPECT_EQ(cells[3].unit, "threads");
    EXPECT_EQ(cells[3].color, ThemePalette::green());
    // An invalid QColor stands for "no colour of its own", so code reading a cell must check
    // isValid() before painting with it.
    EXPECT_FALSE(cells[0].color.isValid());  // the primary text colour
    // A base clock that is not a number shows a dash, unlike the temperature of 0 above, which is
    // shown as a reading.
    EXPECT_EQ(LegacyMonitorColumn::statCellsFor(std::nan(""), 0, 0, 0)[0].value, "—");
}

}  // namespace
}  // namespace vantle
