// The Monitor tab's modern style over fixture monitors: its pieces in order,
// what the settings add and remove, the sections' persisted expansion and
// solo mode, the taps that open the detail popups, the rows' readings, and
// the tools driving the real stress tester and benchmark.
#include "monitor_ui/monitor_modern_tab_view.h"

#include "monitor_ui/battery_cpu_power_row.h"
#include "monitor_ui/battery_parity_panel.h"
#include "monitor_ui/core_row_stack.h"
#include "monitor_ui/estimated_temp_banner.h"
#include "monitor_ui/expanded_stat_panel.h"
#include "monitor_ui/legacy_monitor_column.h"
#include "monitor_ui/monitor_battery_section_view.h"
#include "monitor_ui/monitor_cpu_section_view.h"
#include "monitor_ui/monitor_disk_section_view.h"
#include "monitor_ui/monitor_gpu_section_view.h"
#include "monitor_ui/monitor_memory_section_view.h"
#include "monitor_ui/monitor_modern_header_view.h"
#include "monitor_ui/monitor_network_section_view.h"
#include "monitor_ui/monitor_sensors_section_view.h"
#include "monitor_ui/monitor_tab_content.h"
#include "monitor_ui/monitor_tools_section_view.h"
#include "monitor_ui/power_graph_view.h"
#include "monitor_ui/process_row_stack.h"
#include "monitor_ui/top_processes_block.h"
#include "monitor_ui/usage_bar_row.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_panel.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/file_opens.h"
#include "support/fixture_monitors.h"
#include "support/image_checks.h"
#include "support/own_process.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace vantle {
namespace {

using test::drainMainThread;
using test::spinUntil;

// Puts the modern style, a load and a process list in place before any tab is built, so each test
// starts from known readings. Tests go through `show` first, as `view` looks for the content in
// the host it creates.
class ModernTab : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        FixtureMonitorsTest::SetUp();
        defaults().setString(SettingsKeys::uiStyle, QStringLiteral("modern"));
        fixture->sampleLoad({62, 48, 55, 71, 18, 12, 25, 9});
        // CPU share and memory size fall in the same order, so both process lists must begin with
        // clang and firefox.
        fixture->sampleProcesses(
            {{4127, "clang", 182.4, 2310}, {2210, "firefox", 37.5, 1536.4}, {901, "Xorg", 4, 210}});
    }
    void TearDown() override {
        host.reset();  // before the settings change under it
        // These stores are shared and would otherwise carry one test's switches into the next.
        UICustomizationStore::shared().setShowFans(true);
        UICustomizationStore::shared().setShowProcesses(true);
        DeveloperModeStore::shared().setShowRawSensors(false);
        DeveloperModeStore::shared().setIsEnabled(false);
        FixtureMonitorsTest::TearDown();
    }

    // Tall enough for every section to be in view.
    MonitorTabContent& show(ContentLayout layout = ContentLayout::window, QSize size = {520, 2800}) {
        return showMonitorTab(layout, size);
    }
    // Looks the view up on each call because a change of style replaces it. It must not be used
    // while the legacy style is active, when there is no modern view to refer to.
    MonitorModernTabView& view() { return *host->findChild<MonitorTabContent*>()->modernView(); }
    QStringList sectionTitles() {
        QStringList out;
        // The title is the first label of a section, so the list reads as the user sees the
        // sections, in order and without the hidden ones.
        for (MonitorSection* section : view().visibleSections()) out << section->findChild<RoleLabel*>()->text();
        return out;
    }
};

TEST_F(ModernTab, ShowsItsPiecesInOrderAsTheSettingsAsk) {
    show();
    MonitorModernTabView& v = view();
    // The order is part of the expectation, not only which sections exist.
    EXPECT_EQ(sectionTitles(), QStringList({"Battery & Power", "CPU", "GPU", "Memory", "Disk", "Network", "Sensors",
                                            "Stress & Benchmark"}));
    EXPECT_FALSE(v.header()->isHidden());
    EXPECT_EQ(v.header()->title()->text(), fixture->cpu.cpuName());
    // The banner follows the same rule as the status text's "~", as the monitor publishes.
    for (const bool measured : {false, true, false}) {
        // Three temperatures count as a measurement and an empty list as none, which leaves an
        // estimate. Going from estimated to measured and back shows that the banner also returns.
        fixture->cpu.samplePower({false, platform::ThermalState::Nominal,
                                  measured ? std::vector<double>{52, 54, 55} : std::vector<double>{}});
        ASSERT_EQ(fixture->cpu.isTemperatureEstimated(), !measured);
        EXPECT_EQ(v.banner()->isHidden(), measured);
    }
    EXPECT_EQ(v.banner()->label()->text(), "Temperature estimated on this machine");

    defaults().setBool(SettingsKeys::showNetworkUI, false);
    UICustomizationStore::shared().setShowFans(false);
    // Network goes with its own setting; Sensors goes because fans are off and raw sensors are off
    // as well.
    EXPECT_EQ(sectionTitles(), QStringList({"Battery & Power", "CPU", "GPU", "Memory", "Disk", "Stress & Benchmark"}));
    // Either switch brings the sensors back.
    DeveloperModeStore::shared().setShowRawSensors(true);
    EXPECT_TRUE(sectionTitles().contains("Sensors"));
    defaults().setBool(SettingsKeys::showNetworkUI, true);
    EXPECT_TRUE(v.networkSection()->showWeather());
    // The weather setting acts inside the Network section, which stays in place; only its weather
    // rows go.
    defaults().setBool(SettingsKeys::showWeather, false);
    EXPECT_FALSE(v.networkSection()->showWeather());
    EXPECT_TRUE(v.networkSection()->weatherRow()->isHidden());
}

// Each section is a panel of the Monitor page's switches.
TEST_F(ModernTab, APanelSwitchedOffHidesItsSection) {
    show();
    // The full list is the base for each round below, so a panel must remove its own title and
    // nothing else.
    const QStringList all = sectionTitles();
    // The settings panel's switch governs the section titled "Stress & Benchmark"; the other
    // titles follow their panels' names more closely.
    const std::pair<MonitorPanel, const char*> panels[] = {
        {MonitorPanel::cpu, "CPU"},         {MonitorPanel::gpu, "GPU"},
        {MonitorPanel::memory, "Memory"},   {MonitorPanel::disk, "Disk"},
        {MonitorPanel::network, "Network"}, {MonitorPanel::battery, "Battery & Power"},
        {MonitorPanel::sensors, "Sensors"}, {MonitorPanel::settings, "Stress & Benchmark"},
    };
    for (const auto& [panel, title] : panels) {
        SCOPED_TRACE(title);
        setPanelVisible(panel, false);
        QStringList expected = all;
        expected.removeOne(title);
        EXPECT_EQ(sectionTitles(), expected);
        // Switching the panel back on before the next round keeps the rounds independent and
        // checks that the section returns to its old place.
        setPanelVisible(panel, true);
        EXPECT_EQ(sectionTitles(), all);
    }
    // A panel switched on still waits for its section's own setting.
    defaults().setBool(SettingsKeys::showNetworkUI, false);
    setPanelVisible(MonitorPanel::network, true);
    // Both switches must be on: the panel's being on does not override the setting that is off.
    EXPECT_FALSE(sectionTitles().contains("Network"));
}

TEST_F(ModernTab, FollowsTheStoredStyle) {
    // The tab content outlives each change of style and swaps the view inside it, so this
    // reference stays good while pointers to the old view do not.
    MonitorTabContent& tab = show();
    ASSERT_NE(tab.modernView(), nullptr);
    EXPECT_EQ(tab.legacyColumn(), nullptr);
    defaults().setString(SettingsKeys::uiStyle, QStringLiteral("legacy"));
    // Only one of the two styles exists at a time; the other's accessor gives null.
    EXPECT_EQ(tab.modernView(), nullptr);
    ASSERT_NE(tab.legacyColumn(), nullptr);
    EXPECT_EQ(tab.scrollArea()->widget(), tab.legacyColumn());
    // An unknown stored value falls back to the modern style instead of leaving the tab empty.
    defaults().setString(SettingsKeys::uiStyle, QStringLiteral("anything else"));
    ASSERT_NE(tab.modernView(), nullptr);
    EXPECT_EQ(tab.scrollArea()->widget(), tab.modernView());
}

TEST_F(ModernTab, SectionsKeepTheirExpansionInTheDefaultsAndSoloModeOpensOneAlone) {
    show();
    MonitorCPUSectionView* cpu = view().cpuSection();
    MonitorGPUSectionView* gpu = view().gpuSection();
    EXPECT_TRUE(cpu->isExpanded());
    cpu->header()->click();
    EXPECT_FALSE(cpu->isExpanded());
    // The click is written through to the stored setting, which is how the state outlasts the
    // view.
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedCPU), false);
    // The cores may be hidden themselves or through a parent that folds them away; isVisibleTo
    // covers the second case.
    EXPECT_TRUE(cpu->cores()->isHidden() || !cpu->cores()->isVisibleTo(cpu));
    cpu->header()->click();
    EXPECT_TRUE(cpu->isExpanded());
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedCPU), true);
    EXPECT_TRUE(gpu->isExpanded());

    // A write from anywhere shows at once.
    defaults().setBool(SettingsKeys::sectionExpandedGPU, false);
    EXPECT_FALSE(gpu->isExpanded());

    // Solo: opening the GPU section closes every other one.
    defaults().setBool(SettingsKeys::soloMode, true);
    // The GPU section was closed by the write above, so this click opens it, and opening is what
    // makes solo mode close the rest.
    gpu->header()->click();
    EXPECT_TRUE(gpu->isExpanded());
    for (MonitorSection* section : view().visibleSections()) {
        EXPECT_EQ(section->isExpanded(), section == gpu) << section->storageKey().toStdString();
    }
    // Closing in solo mode leaves the others as they are.
    gpu->header()->click();
    // The CPU section was closed by solo mode and is not reopened when the GPU section closes, so
    // all sections may be closed at once.
    EXPECT_FALSE(gpu->isExpanded());
    EXPECT_FALSE(cpu->isExpanded());
}

TEST_F(ModernTab, TapsOnReadingsToggleTheirDetailPopups) {
    show();
    MonitorModernTabView& v = view();
    // The first panel opens the battery's popup, so the fixture must have a battery for the taps
    // below.
    ASSERT_TRUE(fixture->battery.isPresent());
    BatteryCpuPowerRow* power = v.batterySection()->powerRow();
    // A tap on the reading whose popup is open closes it.
    power->panel(0)->click();
    EXPECT_EQ(detail, StatDetailKind::battery);
    power->panel(0)->click();
    EXPECT_EQ(detail, std::nullopt);
    // With the battery popup open, a tap on another reading switches straight to that one, without
    // a closed state in between that needs a second tap.
    power->panel(0)->click();
    power->panel(2)->click();
    EXPECT_EQ(detail, StatDetailKind::cpuPower);
    v.cpuSection()->temperatureButton()->click();
    EXPECT_EQ(detail, StatDetailKind::temperature);
    v.cpuSection()->temperatureButton()->click();
    EXPECT_EQ(detail, std::nullopt);
    // The same holds across sections: memory gives way to storage, since there is a single open
    // detail for the whole tab.
    v.memorySection()->bar()->click();
    EXPECT_EQ(detail, StatDetailKind::memory);
    v.diskSection()->bar()->click();
    EXPECT_EQ(detail, StatDetailKind::storage);
    v.diskSection()->bar()->click();
    EXPECT_EQ(detail, std::nullopt);
}

TEST_F(ModernTab, SectionsShowTheMonitorsReadings) {
    show();
    MonitorModernTabView& v = view();
    const CPUMonitor& cpu = fixture->cpu;
    MonitorCPUSectionView* c = v.cpuSection();
    // Expected texts are built from the monitor's own values, so the test checks the formatting
    // and the choice of reading, not particular numbers. The header rounds to whole percents,
    // while the row below keeps one decimal.
    EXPECT_EQ(c->summary(), QString::asprintf("%.0f%%", cpu.totalUsage()));
    EXPECT_TRUE(c->hasSparkline());
    EXPECT_EQ(c->row("row.usage")->value(), QString::asprintf("%.1f%%", cpu.totalUsage()));
    EXPECT_EQ(c->row("row.temperature")->value(), QString::asprintf("%.0f °C", cpu.temperature()));
    EXPECT_EQ(c->row("row.clock")->value(), QString::asprintf("%.0f / %.0f MHz", cpu.baseClock(), cpu.boostClock()));
    EXPECT_EQ(c->cores()->rows().size(), cpu.cores().size());

    // The process lists in published order, the CPU list by share, the memory list by size.
    const auto pids = [](ProcessRowStack* stack) {
        // Reads the pids from the rows themselves, top to bottom, so the order on display is what
        // gets compared.
        QList<int> out;
        for (ProcessUsageRow* row : stack->rows()) out << row->snapshot().pid;
        return out;
    };
    // Only the head of the list is compared, which leaves room for further rows.
    EXPECT_EQ(pids(c->processBlock()->rows()).mid(0, 3), QList<int>({4127, 2210, 901}));
    EXPECT_EQ(pids(v.memorySection()->processBlock()->rows()).mid(0, 2), QList<int>({4127, 2210}));
    EXPECT_TRUE(c->processBlock()->placeholder()->isHidden());
    // One setting hides the process lists of both sections while the sections themselves stay.
    UICustomizationStore::shared().setShowProcesses(false);
    EXPECT_TRUE(c->processBlock()->isHidden());
    EXPECT_TRUE(v.memorySection()->processBlock()->isHidden());

    EXPECT_EQ(v.memorySection()->bar()->content().label, "RAM");
    EXPECT_EQ(v.memorySection()->row(0)->value(), cpu.memoryPressure());
    EXPECT_EQ(v.diskSection()->bar()->content().label, QStringLiteral("SSD · ") + cpu.diskVolumeName());
    EXPECT_EQ(v.gpuSection()->powerRow()->value(), QString::asprintf("%.1f W", cpu.gpuPowerWatts()));
    EXPECT_EQ(v.networkSection()->ipRow()->value(), fixture->network.localIP());
    // Without a network name the row is hidden, not shown empty.
    EXPECT_EQ(v.networkSection()->wifiRow()->isHidden(), fixture->network.wifiSSID().isEmpty());

    // The battery: a discharging pack shows its level, the charge line, the
    // remaining source, the top CPU users and the link to the sibling app.
    MonitorBatterySectionView* b = v.batterySection();
    const BatteryMonitor& bat = fixture->battery;
    EXPECT_EQ(b->summary(), QString::number(bat.levelPercent()) + "%");
    EXPECT_FALSE(b->chargeLine()->isHidden());
    EXPECT_EQ(b->chargeLine()->text(), bat.summaryLine());
    EXPECT_EQ(b->row("Remaining source")->value(), bat.remainingSource());
    // The list of top users below is expected for a machine running on its battery, so this must
    // hold first.
    ASSERT_FALSE(bat.isOnAC());
    EXPECT_EQ(b->topEnergyNames().mid(0, 3), QStringList({"clang", "firefox", "Xorg"}));
    EXPECT_EQ(b->siblingAppText(), "See battery drain attribution (Tidewell)");
    EXPECT_EQ(b->compareButton()->text(), "Compare with Linux");
    EXPECT_EQ(b->compareButton()->titleColor(), UICustomizationStore::shared().accentColor());
    EXPECT_EQ(b->copyDiagnosticsButton()->titleColor(), UICustomizationStore::shared().accentColor());
    EXPECT_EQ(b->cpuGraph()->history(), cpu.powerHistory());
}

TEST_F(ModernTab, ThePackPowerOfADischargeIsDrawnAsItsMagnitude) {
    // A discharging pack publishes a negative power; the graph must not lie flat on zero.
    for (int i = 0; i < 3; ++i) {
        // The sample is taken on the monitor's own queue, and sync waits for it; draining the main
        // thread then delivers what it published. Three rounds give the graph a history.
        fixture->battery.queue().sync([this] { fixture->battery.collectSnapshot(); });
        drainMainThread();
    }
    // A charging or idle pack would make the checks below pass without testing the change of sign.
    ASSERT_LT(fixture->battery.packWattsSigned(), 0);
    show();
    MonitorBatterySectionView* b = view().batterySection();
    ASSERT_FALSE(b->packBlock()->isHidden());
    const QList<double>& drawn = b->packGraph()->history();
    ASSERT_FALSE(drawn.isEmpty());
    // Negative values drawn as they are would have a largest value below zero, so a clear positive
    // peak shows that the magnitude was taken.
    EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), 0.5);
    // The scale keeps its floor of 4 watts for a small discharge too.
    EXPECT_GE(b->packGraph()->maxWatts(), 4);
}

TEST_F(ModernTab, ToolsSectionStartsAndStopsTheRealTools) {
    show();
    MonitorToolsSectionView* t = view().toolsSection();
    EXPECT_TRUE(t->bitcoinRow()->isHidden());
    ASSERT_TRUE(fixture->publishPrice(64321.6));
    // The price is read before its change reaches the main thread.
    EXPECT_TRUE(spinUntil([&] { return !t->bitcoinRow()->isHidden(); }));
    // The price is rounded to whole dollars, 64321.6 to 64322, without separators.
    EXPECT_EQ(t->bitcoinRow()->value(), "$64322");
    EXPECT_EQ(t->scoresLabel()->text(), "1-core — · multi —");

    t->stressButton()->click();
    // The tester runs as soon as the click returns, but the buttons change only once its
    // publication has been delivered, hence the drain before they are read.
    ASSERT_TRUE(fixture->stress.isRunning());
    drainMainThread();
    EXPECT_EQ(t->stressButton()->text(), "Stop");
    EXPECT_TRUE(t->stressButton()->isEnabled());
    // The two tools exclude each other: while the stress test runs, the benchmark cannot be
    // started, and the running tool's own button becomes the way to stop it.
    EXPECT_FALSE(t->benchmarkButton()->isEnabled());
    t->stressButton()->click();
    EXPECT_FALSE(fixture->stress.isRunning());
    drainMainThread();
    EXPECT_EQ(t->stressButton()->text(), "Start");

    t->benchmarkButton()->click();
    drainMainThread();
    ASSERT_TRUE(fixture->bench.isRunning());
    EXPECT_EQ(t->benchmarkButton()->text(), "Running…");
    // Unlike the stress test, a running benchmark offers no stop, so both buttons are disabled
    // until it ends by itself.
    EXPECT_FALSE(t->benchmarkButton()->isEnabled());
    EXPECT_FALSE(t->stressButton()->isEnabled());
    // A real benchmark is running, so this wait is given its own, longer limit.
    ASSERT_TRUE(spinUntil([&] { return !fixture->bench.isRunning(); }, 20000));
    drainMainThread();
    EXPECT_NE(t->scoresLabel()->text(), "1-core — · multi —");
    EXPECT_TRUE(t->stressButton()->isEnabled());
}

TEST_F(ModernTab, ASectionOutOfViewWaitsAndCatchesUpWhenScrolledTo) {
    // The popover's height shows only the top of the column, so the battery section is in view and
    // the tools at the end are not.
    MonitorTabContent& tab = show(ContentLayout::popover, {360, 580});
    MonitorToolsSectionView* tools = view().toolsSection();
    EXPECT_TRUE(view().batterySection()->isInView());
    EXPECT_FALSE(tools->isInView());
    // In view, a section follows at once.
    fixture->sampleLoad({90, 90, 90, 90, 90, 90, 90, 90});
    EXPECT_EQ(view().batterySection()->summary(),
              fixture->battery.isPresent() ? QString::number(fixture->battery.levelPercent()) + "%" : QString());
    // The monitor's own timer may sample again meanwhile: its next publication brings the graph level.
    EXPECT_TRUE(
        spinUntil([&] { return view().batterySection()->cpuGraph()->history() == fixture->cpu.powerHistory(); }));
    ASSERT_TRUE(fixture->publishPrice(51234));
    // Delivers the publication, so the row's staying hidden below is due to its section being out
    // of view and not to news still on its way.
    drainMainThread();
    EXPECT_TRUE(tools->bitcoinRow()->isHidden()) << "refreshed out of view";
    QScrollBar* bar = tab.scrollArea()->verticalScrollBar();
    // Scrolling alone must bring the section up to date; no new price is published after this.
    bar->setValue(bar->maximum());
    drainMainThread();
    EXPECT_FALSE(tools->bitcoinRow()->isHidden());
    EXPECT_EQ(tools->bitcoinRow()->value(), "$51234");
}

TEST_F(ModernTab, TheProcessTableIsWalkedOnlyWhileAListOfProcessesIsInView) {
    MonitorTabContent& tab = show(ContentLayout::popover, {360, 580});
    ProcessMonitor& processes = fixture->processes;
    QScrollBar* bar = tab.scrollArea()->verticalScrollBar();
    // On battery power the battery section at the top lists what draws the energy.
    ASSERT_FALSE(fixture->battery.isOnAC());
    // The battery section's list is in view from the start, and that is enough to start the walk.
    ASSERT_TRUE(spinUntil([&] { return processes.isRunning(); }));

    // Scrolled to the bottom, no list is in view: the walk stops and reads nothing more.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(spinUntil([&] { return !processes.isRunning(); }));
    // An empty task run to its end lets any pass already in the queue finish, so that its reads
    // are not counted below.
    processes.queue().sync([] {});
    // Watches the fixture's folder for clang, which a pass over the process table would have to
    // read.
    test::FileOpens opens(fixture->machine.root() + "/proc/4127");
    // If the watch were not in place, a count of 0 would prove nothing.
    ASSERT_TRUE(opens.isWatching());
    fixture->cpu.queue().sync([] {});
    drainMainThread();
    EXPECT_FALSE(processes.isRunning());
    EXPECT_EQ(opens.count(), 0);

    // The CPU section's list scrolled into view is filled by the first pass of the walk it starts.
    TopProcessesBlock* block = view().cpuSection()->findChild<TopProcessesBlock*>();
    // Visible in Qt's sense only: a widget scrolled out of the viewport still counts, so this says
    // that the block is not hidden, not that it can be seen.
    ASSERT_TRUE(block->isVisible());
    tab.scrollArea()->ensureWidgetVisible(block);
    // The start's own stop lands empty lists before the pass.
    ASSERT_TRUE(spinUntil([&] { return processes.areListsCurrent(); }));
    // The same watch that counted nothing at the bottom now sees reads, which ties the walk to the
    // list's coming into view.
    EXPECT_GT(opens.count(), 0);
    drainMainThread();
    ASSERT_FALSE(block->rows()->rows().isEmpty());
    EXPECT_FALSE(block->rows()->rows().first()->isHidden());
}

TEST_F(ModernTab, ScreenshotsInPopoverAndWindowLightAndDark) {
    // Developer mode puts the process rows' further actions into the pictures.
    DeveloperModeStore::shared().setIsEnabled(true);
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        for (ContentLayout layout : {ContentLayout::popover, ContentLayout::window}) {
            const int width = layout == ContentLayout::popover ? 360 : 560;
            MonitorTabContent& tab = show(layout, {width, 600});
            // The whole column at its own height, as scrolling through it shows it.
            test::settleLayouts();
            // Resizing the host to the column's full height avoids a picture cut off at 600. The
            // layouts have to settle first, or the size hint could be that of an unfinished
            // layout.
            host->resize(width, tab.modernView()->sizeHint().height());
            const QString name = QStringLiteral("monitor-modern-%1-%2.png")
                                     .arg(layout == ContentLayout::popover ? "popover" : "window",
                                          mode == AppAppearanceMode::light ? "light" : "dark");
            EXPECT_FALSE(test::saveWidgetArtifact(tab.modernView(), name).isEmpty());
            // What it shows: the appearance asked for, with the sections' texts and graphs drawn on it.
            const QImage shot = tab.modernView()->grab().toImage();
            // A picture in the wrong appearance would fall on the other side of these limits; the
            // wide gap between 0.3 and 0.7 leaves room for coloured graphs and text.
            const double lightness = test::meanLightness(shot);
            if (mode == AppAppearanceMode::dark) {
                EXPECT_LT(lightness, 0.3) << qPrintable(name);
            } else {
                EXPECT_GT(lightness, 0.7) << qPrintable(name);
            }
            // An eightieth: a thin font (Noto Sans) draws under a fiftieth.
            EXPECT_GT(test::pixelsDrawnOn(shot, shot.rect()), shot.width() * shot.height() / 80) << qPrintable(name);
        }
    }
    // The appearance is a shared setting, and the loop ends on dark.
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
}

}  // namespace
}  // namespace vantle
