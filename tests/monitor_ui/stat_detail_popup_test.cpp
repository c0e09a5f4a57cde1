/*
 * Checks a popup that lists the figures behind one statistic, on two levels. The DetailRows tests
 * fill a Readings value, mostly by hand, and compare the label and value pairs that the static
 * rows() makes from it, so they need no widget. The PopupOnFixtureMonitors tests build real popups
 * on a CPU and a battery monitor that read fixture files. There a test makes a monitor publish,
 * then spins the event loop until the popup has followed, because the new rows and graph arrive
 * later than the call that caused them.
 */
#include "monitor_ui/stat_detail_popup.h"

#include "battery/battery_test_support.h"
#include "monitor_ui/power_graph_view.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"
#include "support/view_test_support.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/ui_metrics.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Row = StatDetailPopup::Row;
using PopupReadings = StatDetailPopup::Readings;
using Kind = StatDetailKind;

using test::nan;

// Keeps the order of the rows, so comparing the result with a QStringList checks which rows there
// are and how they are sorted.
QStringList labels(const QList<Row>& rows) {
    QStringList out;
    for (const Row& row : rows) out.append(row.label);
    return out;
}

QString valueOf(const QList<Row>& rows, const QString& label) {
    for (const Row& row : rows) {
        if (row.label == label) return row.value;
    }
    return QStringLiteral("<none>");
}

// Core i gets a load of 10 × i percent and a clock of 1000 + 100 × i MHz, so core 3 has 30% at
// 1300 MHz. A count of 0 gives an empty list.
QList<CoreInfo> coresOf(int count) {
    QList<CoreInfo> cores;
    for (int i = 0; i < count; ++i) cores.append({i, 10.0 * i, 1000.0 + 100 * i});
    return cores;
}

TEST(DetailRows, CoresListTheFirstEightAndCountTheRest) {
    struct Case {
        int cores;
        int coreRows;
        QString more;
    };
    // Four fixed rows come first, then at most eight cores, then a count of the rest if there is
    // one: 10 cores make 4 + 8 + 1 = 13 rows, 8 make 12, 3 make 7, and none leaves the 4. Eight is
    // the edge where the counting row must not appear yet.
    const Case cases[] = {
        {10, 8, "+2 more cores in breakdown below"}, {8, 8, "<none>"}, {3, 3, "<none>"}, {0, 0, "<none>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cores);
        PopupReadings r;
        r.cpu.cores = coresOf(c.cores);
        r.cpu.totalUsage = 37.24;
        const QList<Row> rows = StatDetailPopup::rows(Kind::cores, r);
        EXPECT_EQ(valueOf(rows, "Active Cores"), QString::number(c.cores) + " monitored");
        EXPECT_EQ(valueOf(rows, "Total CPU Load"), "37.2%");
        EXPECT_EQ(rows.size(), 4 + c.coreRows + (c.cores > 8 ? 1 : 0));
        // Core rows start at index 4, behind the fixed rows, and are numbered from 0.
        for (int i = 0; i < c.coreRows; ++i) EXPECT_EQ(rows[4 + i].label, "Core " + QString::number(i));
        EXPECT_EQ(valueOf(rows, "…"), c.more);
    }
    PopupReadings r;
    // Load and clock are rounded to whole numbers here: 42.4 becomes 42 and 2987.6 becomes 2988.
    r.cpu.cores = {{0, 42.4, 2987.6}};
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::cores, r), "Core 0"), "42% @ 2988 MHz");
}

TEST(DetailRows, TheAverageClockFallsBackToTheBoostClockBeforeTheFirstSample) {
    PopupReadings r;
    r.cpu.cpuName = "12th Gen Intel(R) Core(TM) i3-1215U";
    r.cpu.baseClock = 1200;
    r.cpu.boostClock = 4400;
    // The core list is still empty, so there is nothing to average and the boost clock of 4400 is
    // shown.
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::clock, r), "Avg Per-Core"), "4400 MHz");
    // The mean of 1000 and 2001 is 1500.5, which must show as 1501. One core sample is enough
    // reason to drop the fallback, even with both loads at 0.
    r.cpu.cores = {{0, 0, 1000}, {1, 0, 2001}};
    const QList<Row> rows = StatDetailPopup::rows(Kind::clock, r);
    EXPECT_EQ(valueOf(rows, "Avg Per-Core"), "1501 MHz");
    // 1536 is 1.28 times the base clock of 1200.
    EXPECT_EQ(valueOf(rows, "Max Theoretical"), "1536 MHz");
    EXPECT_EQ(valueOf(rows, "CPU"), r.cpu.cpuName);
    // The boost clock is still 4400 here, yet the row must show a dash: without a base clock no
    // other figure takes its place.
    r.cpu.baseClock = nan;
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::clock, r), "Max Theoretical"), "—");
}

// No cpufreq on a virtual machine: the clock /proc/cpuinfo gives (2095.078
// MHz there), never a figure from a table of other machines, and the popup
// says where it came from.
TEST(DetailRows, AVirtualMachinesClockIsTheKernelsAndTheRowsNameItsSource) {
    // No tick is run, so the clock and its source must already be in the snapshot of a monitor
    // that has only been constructed.
    const CPUMonitor vm(test::linuxFixturesDir() + "/minimal-vm", QDir::tempPath());
    PopupReadings r;
    r.cpu = vm.snapshot();
    const QList<Row> rows = StatDetailPopup::rows(Kind::clock, r);
    EXPECT_EQ(valueOf(rows, "Base Clock"), "2095 MHz");
    EXPECT_EQ(valueOf(rows, "Source"), "/proc/cpuinfo cpu MHz");
}

TEST(DetailRows, SensorsSayWhereTheTemperatureComesFrom) {
    struct Case {
        bool newerSystem;
        int sensors;
        const char* text;
    };
    // The system flag wins over the sensor count: the same 7 sensors read "7 active" on an older
    // system and "Disabled on this macOS" on a newer one.
    const Case cases[] = {
        {false, 0, "None (using estimate)"}, {false, 7, "7 active"}, {true, 7, "Disabled on this macOS"}};
    for (const Case& c : cases) {
        PopupReadings r;
        r.isMacOS26OrLater = c.newerSystem;
        r.cpu.smcSensorCount = c.sensors;
        // One decimal is kept, also when it is a zero: 52.04 shows as "52.0 °C".
        r.cpu.temperature = 52.04;
        r.cpu.thermalState = platform::ThermalState::Serious;
        const QList<Row> rows = StatDetailPopup::rows(Kind::temperature, r);
        EXPECT_EQ(valueOf(rows, "SMC Sensors"), c.text);
        EXPECT_EQ(valueOf(rows, "Current"), "52.0 °C");
        EXPECT_EQ(valueOf(rows, "Thermal State"), "SERIOUS");
    }
}

TEST(DetailRows, MemoryAndStorageFigures) {
    PopupReadings r;
    // Rounding may carry into the next whole number: 9.96 GB shows as "10.0 GB". The percentage
    // beside it has no decimals, so 62.4 shows as 62%.
    r.cpu.memoryUsedGB = 9.96;
    r.cpu.memoryUsedPercent = 62.4;
    r.cpu.memoryPressure = "Warning";
    r.cpu.diskVolumeName = "My Data";
    r.cpu.diskUsedGB = 310.04;
    // The row joins gigabytes and percentage, and one unknown part turns the whole value into a
    // dash, although the 310.04 GB are known.
    r.cpu.diskUsedPercent = nan;
    const QList<Row> memory = StatDetailPopup::rows(Kind::memory, r);
    EXPECT_EQ(labels(memory),
              QStringList({"Total RAM", "Used", "Free", "Pressure", "Wired", "Compressed", "Swap", "Source"}));
    EXPECT_EQ(valueOf(memory, "Used"), "10.0 GB (62%)");
    EXPECT_EQ(valueOf(memory, "Pressure"), "Warning");
    const QList<Row> storage = StatDetailPopup::rows(Kind::storage, r);
    EXPECT_EQ(labels(storage), QStringList({"Volume", "Total", "Used", "Free", "Mount"}));
    EXPECT_EQ(valueOf(storage, "Volume"), "My Data");
    EXPECT_EQ(valueOf(storage, "Used"), "—");

    // Memory never read is unknown, not 0.0 GB.
    const QList<Row> unread = StatDetailPopup::rows(Kind::memory, PopupReadings());
    // Pressure and Source are left out of this list, as they hold words and not figures.
    for (const char* label : {"Total RAM", "Used", "Free", "Wired", "Compressed", "Swap"}) {
        EXPECT_EQ(valueOf(unread, label), "—") << label;
    }
}

TEST(DetailRows, ADesktopShowsOnlyTheBatteryRowsThatAlwaysStand) {
    // isPresent is not set here, unlike in the laptop test below; that is what makes this a
    // desktop with a level of "N/A".
    PopupReadings r;
    r.battery.powerSource = "AC Power";
    r.battery.isOnAC = true;
    r.battery.chargeRateText = "—";
    r.battery.diagSourceLabel = "sysfs + pmset";
    const QList<Row> rows = StatDetailPopup::rows(Kind::battery, r);
    // Comparing the whole list also catches an extra row: gauges, capacity, cycles and times must
    // be absent, not present with a dash.
    EXPECT_EQ(rows, QList<Row>({{"Level (menu bar)", "N/A"},
                                {"Power Source", "AC Power"},
                                {"AC Connected", "Yes"},
                                {"Charging", "No"},
                                {"Charge Rate", "—"},
                                {"Source", "sysfs + pmset"},
                                {"Note", "UI % matches menu bar; chemical gauge can trail."}}));
    EXPECT_FALSE(labels(StatDetailPopup::rows(Kind::cpuPower, r)).contains("Power Context"));
}

TEST(DetailRows, ALaptopShowsEveryKnownFigureInOrder) {
    PopupReadings r;
    BatterySnapshot& b = r.battery;
    b.isPresent = true;
    b.levelPercent = 85;
    b.chemicalSoC = 83;
    b.rawMahLevelPercent = 84;
    b.powerSource = "Battery Power";
    // This text is shown exactly as it stands, with its typographic minus sign, while Pack Power
    // is formatted from the number below and has a plain hyphen and two decimals. The two rows in
    // the expected list differ for that reason.
    b.chargeRateText = "−7.5 W";
    b.packWattsSigned = -7.5;
    b.amperageMa = -612;
    b.rawCurrentMah = 4180;
    b.rawMaxMah = 4930;
    b.healthPercent = 91;
    b.cycleCount = 214;
    // Zero minutes means no "Time to Full" row at all; the list below has none.
    b.timeToFullMinutes = 0;
    b.remainingSource = "pmset";
    b.liveEstimateMinutes = 125;
    b.diagPmsetPercent = 85;
    // The row names differ from the field names: this figure appears as "UPower %", and the next
    // one as "sysfs capacity".
    b.diagIOPSPercent = 85;
    b.diagIOKitCurrentCapacity = 84;
    b.diagSourceLabel = "sysfs + pmset";
    r.compactRemainingText = "4h 20m";
    // The flag sits in the CPU readings but adds the "Power Saver" row to the battery rows as
    // well.
    r.cpu.isLowPowerModeEnabled = true;
    // The order is part of the check. The seven rows of the desktop test keep their relative order
    // here, with the known figures slotted in between, and Source and Note stay last.
    EXPECT_EQ(StatDetailPopup::rows(Kind::battery, r),
              QList<Row>({{"Level (menu bar)", "85%"},
                          {"Chemical gauge", "83%"},
                          {"Raw mAh SoC", "84%"},
                          {"Power Source", "Battery Power"},
                          {"AC Connected", "No"},
                          {"Charging", "No"},
                          {"Charge Rate", "−7.5 W"},
                          {"Pack Power", "-7.50 W"},
                          {"Amperage", "-612 mA"},
                          {"Capacity", "4180 / 4930 mAh"},
                          {"Maximum Capacity", "91%"},
                          {"Cycle Count", "214"},
                          {"Time Remaining", "4h 20m"},
                          {"Remaining source", "pmset"},
                          {"At current draw", "2h 5m (pack draw)"},
                          {"pmset %", "85"},
                          {"UPower %", "85"},
                          {"sysfs capacity", "84"},
                          {"Power Saver", "On — clocks/background work may be reduced"},
                          {"Source", "sysfs + pmset"},
                          {"Note", "UI % matches menu bar; chemical gauge can trail."}}));
}

TEST(DetailRows, PackPowerAndTheLiveEstimate) {
    struct PackCase {
        double packWatts, chargeWatts;
        const char* value;
    };
    // A pack figure of some size is shown signed with two decimals. One near zero gives way to the
    // charging power, unsigned with one decimal: 0.03 with 12.4 gives "12.4 W". With that at 0
    // too, or the pack figure unknown, the row is dropped; -0.05 still counts as near zero.
    const PackCase packs[] = {{-7.5, 0, "-7.50 W"}, {3, 0, "+3.00 W"},  {0.03, 12.4, "12.4 W"},
                              {0, 0, "<none>"},     {nan, 0, "<none>"}, {-0.05, 0, "<none>"}};
    for (const PackCase& c : packs) {
        SCOPED_TRACE(c.packWatts);
        // The battery is not marked as present here, so the row must depend on the figures alone.
        PopupReadings r;
        r.battery.packWattsSigned = c.packWatts;
        r.battery.chargeWatts = c.chargeWatts;
        EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::battery, r), "Pack Power"), c.value);
    }
    struct LiveCase {
        std::optional<int> minutes;
        const char* value;
    };
    // From 60 minutes on the text has hours and minutes, so 125 gives 2h 5m and exactly 60 gives
    // "1h 0m"; 42 stays in minutes. 0, 65535 and a missing value each leave the row out.
    const LiveCase lives[] = {{125, "2h 5m (pack draw)"}, {60, "1h 0m (pack draw)"},
                              {42, "42 min (pack draw)"}, {0, "<none>"},
                              {65535, "<none>"},          {std::nullopt, "<none>"}};
    for (const LiveCase& c : lives) {
        PopupReadings r;
        r.battery.liveEstimateMinutes = c.minutes;
        EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::battery, r), "At current draw"), c.value);
    }
    PopupReadings full;
    // The counterpart of the laptop test's 0: a positive time brings the row in.
    full.battery.timeToFullMinutes = 35;
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::battery, full), "Time to Full"), "35 min");
}

TEST(DetailRows, TheCpuPowerIsAnEstimateUnlessItsSourceSaysMeasured) {
    PopupReadings r;
    r.cpu.cpuName = "Apple M1 Pro";
    r.cpu.packagePowerWatts = 11.26;
    // Set from the start, yet the estimated rows must not list a GPU figure; it shows only once
    // the source counts as measured.
    r.cpu.gpuPowerWatts = 3.1;
    r.cpu.packagePowerSource = "Load estimate";
    r.cpu.totalUsage = 37.25;
    r.cpu.boostClock = 3228;
    const QList<Row> estimated = StatDetailPopup::rows(Kind::cpuPower, r);
    EXPECT_EQ(labels(estimated), QStringList({"CPU Power", "Reading", "Data Source", "CPU Load", "Thermal State",
                                              "Chip", "Typical Ceiling", "IOReport", "Method", "Boost Clock"}));
    EXPECT_EQ(valueOf(estimated, "CPU Power"), "11.3 W");
    EXPECT_EQ(valueOf(estimated, "Reading"), "Estimated from load");
    EXPECT_EQ(valueOf(estimated, "Method"), "Load × clock × chip profile estimate");
    // The ceiling follows from the chip name. The graph test below gets 36 for the same chip,
    // which is 1.2 times these 30 W.
    EXPECT_EQ(valueOf(estimated, "Typical Ceiling"), "~30 W");
    EXPECT_EQ(valueOf(estimated, "IOReport"), "Unavailable (using estimate)");

    // Only the source text turns the estimate into a measurement; the watts stay as they were. The
    // GPU, ANE and total rows then come in between CPU Power and Reading.
    r.cpu.packagePowerSource = "IOReport measured";
    r.battery.isPresent = true;
    r.battery.isOnAC = true;
    r.battery.isCharging = true;
    r.cpu.isLowPowerModeEnabled = true;
    const QList<Row> measured = StatDetailPopup::rows(Kind::cpuPower, r);
    EXPECT_EQ(labels(measured).mid(0, 5), QStringList({"CPU Power", "GPU Power", "ANE Power", "SoC Total", "Reading"}));
    EXPECT_EQ(valueOf(measured, "GPU Power"), "3.1 W");
    EXPECT_EQ(valueOf(measured, "Reading"), "Measured (IOReport)");
    EXPECT_EQ(valueOf(measured, "Power Context"), "Plugged in") << "on AC wins over charging";
    EXPECT_EQ(measured.last(), (Row{"Power Saver", "On — expect lower clocks under load"}));

    // The word alone, with a capital M, must not count as measured, whereas the lower-case
    // "measured" in the text above did.
    r.cpu.packagePowerSource = "Measured";
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::cpuPower, r), "Reading"), "Estimated from load") << "case-sensitive";
    // With AC gone, the charging flag decides, and with that cleared too, the battery is left. The
    // three checks walk down this order of precedence.
    r.battery.isOnAC = false;
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::cpuPower, r), "Power Context"), "Charging");
    r.battery.isCharging = false;
    EXPECT_EQ(valueOf(StatDetailPopup::rows(Kind::cpuPower, r), "Power Context"), "On battery");
}

TEST(DetailRows, ThePowerGraphTopsAtTheLargestOfEightTheChipAndTheHistory) {
    // The chip alone gives 36, as the empty history in the next line shows, so the sample of 45
    // wins.
    EXPECT_DOUBLE_EQ(StatDetailPopup::powerGraphMaximum("Apple M1 Pro", {12, 45, 20}), 45);
    EXPECT_DOUBLE_EQ(StatDetailPopup::powerGraphMaximum("Apple M1 Pro", {}), 36);
    // A NaN in the history is passed over and must not become the maximum; the 3 beside it is too
    // small to matter, so the chip's 26.4 stays.
    EXPECT_DOUBLE_EQ(StatDetailPopup::powerGraphMaximum("Processor", {nan, 3}), 26.4);
    EXPECT_DOUBLE_EQ(StatDetailPopup::powerGraphMaximum("Apple M2 Ultra", {80}), 80);
}

// A laptop of fixtures: the intel-laptop tree with its CPU load stepping
// through a pattern, and the discharging battery with pmset's text.
class PopupOnFixtureMonitors : public test::BatteryTest {
protected:
    // The steps below change state shared by the whole process: the animation and visibility
    // switches and the preferences store. The own-process macro therefore comes before them. The
    // battery monitor is built only after the fake tool has its text to print, and the histories
    // are told of the visibility after it has been switched on.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        VantleMotion::setAnimationsEnabled(false);
        MonitorActivity::setIsUIVisible(true);
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
        tools.printing(BatteryMonitor::kPmsetPath, "pmset-discharging.txt");
        battery = monitorOn(test::sysfsFixture("discharging"), tools.root());
        cpu = std::make_unique<CPUMonitor>(tree.root(), tree.root());
        cpu->applyVisibilityToHistories();
    }
    // The popups are locals of the test bodies, so they are gone by now and the monitors can be
    // destroyed. That happens before the switches go back and before the base class tears down.
    void TearDown() override {
        cpu.reset();
        battery.reset();
        MonitorActivity::setIsUIVisible(false);
        VantleMotion::setAnimationsEnabled(true);
        BatteryTest::TearDown();
    }

    // Writes a new proc/stat and runs one sampling pass on it, as many times as asked. The
    // counters are cumulative, and each core's busy and idle time grow by 100 together, so the
    // busy step is the load in percent.
    void tick(int times) {
        for (int t = 0; t < times; ++t) {
            // This summary line is the same at each tick; only the per-core lines below it
            // advance.
            QByteArray stat = "cpu  1 2 3 4 5 6 7 8 0 0\n";
            for (int core = 0; core < 8; ++core) {
                // The load runs from 5 to 94 and differs between cores and ticks: core 3 at tick 2
                // gives (51 + 26) % 90 + 5 = 82.
                const int load = (core * 17 + m_ticks * 13) % 90 + 5;
                m_busy[core] += load;
                m_idle[core] += 100 - load;
                stat += QString("cpu%1 %2 0 0 %3 0 0 0 0 0 0\n").arg(core).arg(m_busy[core]).arg(m_idle[core]).toUtf8();
            }
            tree.write("proc/stat", stat + "intr 1 2 3\nctxt 10\n");
            // The pass runs on the monitor's own queue and sync() waits for it. Its results are
            // handed to the main thread, so that has to be drained before a test reads them.
            cpu->queue().sync([&] { cpu->tick(); });
            // A failing ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(test::drainMainThread());  // the tick's publication
            ++m_ticks;
        }
    }

    // The spy is connected before the refresh starts, so a pass that ends quickly is not missed.
    // The result is false if the signal does not come in time, hence the ASSERT_TRUE around the
    // calls.
    bool refreshBattery() {
        QSignalSpy applied(battery.get(), &BatteryMonitor::passed);
        battery->refresh();
        return test::spinUntil([&] { return applied.count() == 1; });
    }

    // Tools and tree are declared before the monitors, so they are destroyed after them and the
    // files outlive their readers.
    test::FakeTools tools;
    test::FixtureTree tree{"linux/intel-laptop"};
    std::unique_ptr<BatteryMonitor> battery;
    std::unique_ptr<CPUMonitor> cpu;

private:
    // Counters and tick number live as long as the fixture, so a second call of tick() carries on
    // where the first stopped and the counters never run backwards.
    long long m_busy[8] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    long long m_idle[8] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    int m_ticks = 0;
};

TEST_F(PopupOnFixtureMonitors, RebuildsItsRowsWhenAMonitorPublishes) {
    StatDetailPopup popup(Kind::battery, *cpu, *battery, [] {});
    popup.resize(340, 400);
    popup.show();
    EXPECT_EQ(popup.shownRows().first(), (Row{"Level (menu bar)", "N/A"}));
    EXPECT_EQ(valueOf(popup.shownRows(), "Charge Rate"), "—") << "before any collection";
    EXPECT_EQ(valueOf(popup.shownRows(), "Source"), "sysfs + pmset") << "before any collection";
    ASSERT_TRUE(refreshBattery());
    // The monitor's signal has already come, but the popup may rebuild its rows later, so this
    // waits for the new first row.
    ASSERT_TRUE(test::spinUntil([&] { return popup.shownRows().first() == Row{"Level (menu bar)", "85%"}; }));
    EXPECT_EQ(popup.rowValue(0)->text(), "85%");
    // The popup must show just what rows() makes of the monitors' present readings, with nothing
    // left over from before the refresh.
    EXPECT_EQ(popup.shownRows(), StatDetailPopup::rows(Kind::battery, StatDetailPopup::readingsOf(*cpu, *battery)));
    EXPECT_EQ(popup.rowLabel(int(popup.shownRows().size()) - 1)->text(), "Note");
    EXPECT_EQ(popup.powerGraph(), nullptr);

    // This popup is never shown, and its graph must follow the monitor all the same.
    StatDetailPopup power(Kind::cpuPower, *cpu, *battery, [] {});
    ASSERT_NE(power.powerGraph(), nullptr);
    tick(4);
    EXPECT_FALSE(cpu->powerHistory().isEmpty());
    EXPECT_TRUE(test::spinUntil([&] { return power.powerGraph()->history() == cpu->powerHistory(); }));
    // The scale has to be worked out again along with the history, not kept from when the popup
    // was built.
    EXPECT_DOUBLE_EQ(power.powerGraph()->maxWatts(),
                     StatDetailPopup::powerGraphMaximum(cpu->cpuName(), cpu->powerHistory()));
}

TEST_F(PopupOnFixtureMonitors, CloseRunsTheCreatorsActionOrClosesTheSheet) {
    int closes = 0;
    // With an action given, the button runs it and does nothing else: the popup stays visible
    // until its creator hides it.
    StatDetailPopup overlay(Kind::memory, *cpu, *battery, [&] { ++closes; });
    overlay.show();
    QTest::mouseClick(overlay.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(overlay.isVisible()) << "the creator decides";

    QDialog sheet;
    auto* box = new QVBoxLayout(&sheet);
    // Without an action the button closes the window the popup sits in. The layout makes the popup
    // a child of the dialog, which then owns it.
    auto* popup = new StatDetailPopup(Kind::memory, *cpu, *battery);
    box->addWidget(popup);
    sheet.show();
    ASSERT_TRUE(sheet.isVisible());
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(PopupOnFixtureMonitors, LongValuesWrapAndLabelsStayBetween72And120Points) {
    tick(2);
    StatDetailPopup popup(Kind::clock, *cpu, *battery, [] {});
    popup.resize(260, 400);
    popup.show();
    test::settleLayouts();
    const double line = QFontMetricsF(popup.rowValue(0)->font()).height();
    ASSERT_EQ(popup.rowLabel(0)->text(), "CPU");
    EXPECT_EQ(popup.rowValue(0)->text(), "12th Gen Intel(R) Core(TM) i3-1215U");
    // Two lines of text, less one point for rounding.
    EXPECT_GE(popup.rowValue(0)->height(), 2 * line - 1) << "the processor name wraps in a narrow popup";
    const int column = popup.rowLabel(0)->width();
    EXPECT_GE(column, 72);
    EXPECT_LT(column, 120) << "half of a narrow popup's rows";
    // The rows share one label width, so the values line up in a column.
    for (int i = 0; i < popup.shownRows().size(); ++i) {
        EXPECT_EQ(popup.rowLabel(i)->width(), column);
        // Plain text keeps a label from reading markup into a name or path it is given.
        EXPECT_EQ(popup.rowValue(i)->textFormat(), Qt::PlainText);
    }
    popup.resize(420, 400);
    test::settleLayouts();
    // Widening the popup must compute the column again, up to its limit.
    EXPECT_EQ(popup.rowLabel(0)->width(), 120);
}

TEST(DetailRows, TheLabelColumnTakesHalfARowWithin72And120Points) {
    // Half the row would be more than the limit, so 120 holds. A row of 200 gives 95, half of 200
    // less 10, and a row of 100 would give 45 and is raised to 72.
    EXPECT_EQ(StatDetailPopup::labelColumnWidth(308), 120);
    EXPECT_EQ(StatDetailPopup::labelColumnWidth(200), 95);
    EXPECT_EQ(StatDetailPopup::labelColumnWidth(100), 72);
}

TEST_F(PopupOnFixtureMonitors, RendersEveryKindForAPersonToLookAt) {
    ASSERT_TRUE(refreshBattery());
    // Enough samples for the graph to have a curve to draw.
    tick(40);
    ASSERT_GT(cpu->totalUsage(), 0);
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        // The mode is set before the popup is built, so each picture is drawn in one theme from
        // the start.
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        for (Kind kind : allStatDetailKinds()) {
            SCOPED_TRACE(rawValue(kind).toStdString());
            MetricsReader reader(ContentLayout::popover);
            auto* popup = new StatDetailPopup(kind, *cpu, *battery, [] {});
            // The reader takes the popup over before it is sized to the popup's hint and shown;
            // both go at the end of this round.
            reader.setContent(popup);
            reader.resize(popup->sizeHint());
            reader.show();
            test::settleLayouts();
            const QImage image = test::render(reader, ThemePalette::background(mode), 2);
            // The background, the title in the primary colour near the top left.
            const QColor background = ThemePalette::background(mode);
            EXPECT_TRUE(test::near(image.pixelColor(4, 4), background, 2));
            bool titleInk = false;
            // Searches the title's area and stops at the first pixel clearly unlike the
            // background. The wide tolerance of 40 keeps faint shading from passing as text.
            for (int x = 32; x < 200 && !titleInk; ++x) {
                for (int y = 32; y < 64 && !titleInk; ++y)
                    titleInk = !test::near(image.pixelColor(x, y), background, 40);
            }
            EXPECT_TRUE(titleInk);
            // Kind and mode are both in the file name, so no picture overwrites another of the
            // same run.
            EXPECT_FALSE(
                test::saveArtifact(image, "stat-detail-" + rawValue(kind) + "-" + rawValue(mode) + ".png").isEmpty());
        }
    }
}

}  // namespace
}  // namespace vantle
