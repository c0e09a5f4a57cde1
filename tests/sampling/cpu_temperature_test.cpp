/*
 * Checks how sensor readings, load and thermal state become one published temperature with a text
 * that names its source. The static functions are tested in the order data passes through them:
 * cpuReadings picks the usable keys, selectTemperature combines them or falls back on
 * thermalEstimate, and samplePower smooths and publishes the outcome. Whether sensors are read at
 * all is decided beforehand by shouldReadSensors, from UI visibility, menu bar slots, developer
 * mode and system version. These are process-wide settings, so the fixture puts back the ones its
 * base class might not know.
 */
#include "foundation/vantle_platform.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"

#include "support/build_paths.h"
#include "support/cpu_monitor_sandbox.h"
#include "support/fixture_tree.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::ThermalState;

TEST(CPUTemperature, EstimateFromLoadAndThermalState) {
    struct Case {
        ThermalState state;
        double load, gpu, celsius;
    };
    // The rows fix the range of the estimate: 38 for an idle nominal machine, 90 for a nominal one
    // with both loads at 100, and 108 when the state is critical too. The last three rows show
    // that bad input is brought into range and never makes the result NaN.
    const Case cases[] = {
        {ThermalState::Nominal, 0, 0, 38},
        {ThermalState::Critical, 100, 100, 108},
        {ThermalState::Nominal, 100, 100, 90},
        {ThermalState::Fair, 100, 0, 87.12023428003366},
        {ThermalState::Serious, 100, 0, 94.7582737371685},
        {ThermalState::Nominal, 50, 30, 67.54323372763442},
        {ThermalState::Nominal, 250, 400, 90},           // loads past 100 count as 100
        {ThermalState::Nominal, -20, std::nan(""), 38},  // below 0 or not a number: idle
        {static_cast<ThermalState>(7), 0, 0, 38},        // an unknown state counts as nominal
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CPUMonitor::thermalEstimate(c.state, c.load, c.gpu), c.celsius, 1e-9)
            << static_cast<int>(c.state) << " " << c.load << " " << c.gpu;
    }
}

TEST(CPUTemperature, ChoosingOneTemperature) {
    // The GPU load is 0 here because selectTemperature is called with 0 below; the two must agree
    // for the fallback rows to match.
    const auto est = [](ThermalState state, double load) { return CPUMonitor::thermalEstimate(state, load, 0); };
    struct Case {
        std::vector<double> readings;
        double load;
        ThermalState state;
        double celsius;
        QString source;
    };
    // Three formulas share the rows. Idle takes 0.55 of the mean of the three hottest, 0.3 of the
    // hottest and 0.15 of the middle one: 40, 41, 42 give 22.55 + 12.6 + 6.15 = 41.3. Under heavy
    // load or a serious or critical state it is 0.72 of the hottest and 0.28 of the mean: 75, 80,
    // 90 give 87.67. Between them the hottest weighs 0.6 and the mean 0.4: 50, 52, 54 give 53.2.
    // Each set of weights adds up to 1, so a lone 45 stays 45.
    const Case cases[] = {
        {{40, 41, 42}, 5, ThermalState::Nominal, 41.3, "Die idle (3)"},
        // The 30 is more than 18 below the hottest.
        {{30, 60, 61, 62}, 5, ThermalState::Nominal, 0.55 * 61 + 0.3 * 62 + 0.15 * 61, "Die idle (3)"},
        {{101, 102},
         3,
         ThermalState::Nominal,
         est(ThermalState::Nominal, 3),
         "Load estimate (sensor 102°C ignored — idle)"},
        {{60, 113}, 12, ThermalState::Nominal, 60, "Die sensors (2, clipped peak)"},
        {{60, 113},
         5,
         ThermalState::Nominal,
         est(ThermalState::Nominal, 5),
         "Load estimate (sensor 113°C ignored — idle)"},
        {{114}, 5, ThermalState::Fair, 112, "Die sensors (1)"},  // clamped
        {{113}, 10, ThermalState::Nominal, 110, "Die sensors (1, clipped peak)"},
        {{75, 80, 90}, 50, ThermalState::Nominal, 0.72 * 90 + 0.28 * (75 + 80 + 90) / 3.0, "Die peak (3 sensors)"},
        {{40, 41}, 5, ThermalState::Critical, 0.72 * 41 + 0.28 * 40.5, "Die peak (2 sensors)"},
        {{40, 41},
         90,
         ThermalState::Serious,
         0.85 * (0.72 * 41 + 0.28 * 40.5) + 0.15 * est(ThermalState::Serious, 90),
         "Die peak (2 sensors) + light thermal"},
        {{50, 52, 54}, 20, ThermalState::Nominal, 0.45 * 54 + 0.4 * 52 + 0.15 * 54, "Die sensors (3)"},
        {{50, 52, 54}, 5, ThermalState::Fair, 0.45 * 54 + 0.4 * 52 + 0.15 * 54, "Die sensors (3)"},
        {{45}, 5, ThermalState::Nominal, 45, "Die idle (1)"},
        {{10, 120, 50}, 5, ThermalState::Nominal, 50, "Die idle (1)"},  // out of 15...115: dropped
        {{}, 100, ThermalState::Critical, est(ThermalState::Critical, 100), CPUMonitor::kEstimateSource},
        {{}, 0, ThermalState::Nominal, 38, CPUMonitor::kEstimateSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // The same readings can be believed or not depending on load: 60 and 113 give 60 at 12 %
        // load, but at 5 % and nominal state the estimate replaces them, since an idle chip is not
        // that hot.
        const auto choice = CPUMonitor::selectTemperature(c.load, 0, c.state, c.readings);
        EXPECT_NEAR(choice.celsius, c.celsius, 1e-9);
        EXPECT_EQ(choice.source.toStdString(), c.source.toStdString());
        // These bounds hold for every row, whichever formula was used; the lone 114 is the row
        // that needs the upper one.
        EXPECT_GE(choice.celsius, 15);
        EXPECT_LE(choice.celsius, 112);
    }
}

TEST(CPUTemperature, ReadingsByKeyFamily) {
    using K = SMCReader::KeyedTemperature;
    struct Case {
        const char* name;
        std::vector<K> keyed;
        std::vector<double> readings;
    };
    // The keys are searched in up to three passes, and the first pass with a usable value wins, in
    // input order. Die keys come first; the second pass takes TB0T but leaves out TA0P and TCGC;
    // the last takes everything. A value out of range does not count as found, so in the fourth
    // row the two TC keys are skipped and TA0P supplies the 30.
    const Case cases[] = {
        {"die keys first", {{"TA0P", 30}, {"TC0P", 50}, {"Tp01", 52}, {"TG0D", 60}, {"Te05", 48}}, {50, 52, 48}},
        {"TCGC is a GPU reading", {{"TCGC", 60}, {"TB0T", 30}, {"TA0P", 25}}, {30}},
        {"else everything", {{"TA0P", 25}, {"TH0x", 35}, {"TCGC", 60}}, {25, 35, 60}},
        {"ranges apply in every pass", {{"TC0P", 10}, {"TC1C", 120}, {"TA0P", 30}}, {30}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CPUMonitor::cpuReadings(c.keyed), c.readings) << c.name;
}

TEST(CPUTemperature, ThermalStateTexts) {
    EXPECT_EQ(CPUMonitor::thermalStateText(ThermalState::Nominal), "NOMINAL");
    EXPECT_EQ(CPUMonitor::thermalStateText(ThermalState::Fair), "FAIR");
    EXPECT_EQ(CPUMonitor::thermalStateText(ThermalState::Serious), "SERIOUS");
    EXPECT_EQ(CPUMonitor::thermalStateText(ThermalState::Critical), "CRITICAL");
    // The text admits an unknown state, whereas thermalEstimate quietly treats one as nominal.
    EXPECT_EQ(CPUMonitor::thermalStateText(static_cast<ThermalState>(4)), "UNKNOWN");
}

class CPUTemperatureSettings : public test::CPUMonitorSandbox {
protected:
    // Both settings outlive a test, so without the reset the next test would start with raw
    // sensors shown or with the SMC off. They are put back before the base class takes its sandbox
    // down.
    void TearDown() override {
        VantlePlatform::setIsMacOS26OrLater(false);
        DeveloperModeStore::shared().setShowRawSensors(false);
        CPUMonitorSandbox::TearDown();
    }
};

TEST_F(CPUTemperatureSettings, SensorsAreReadOnlyWhenATemperatureIsShown) {
    struct Case {
        const char* name;
        bool visible;
        QStringList slots;
        bool rawSensors, newerSystem, read;
    };
    // The newer system overrules everything else, even a visible UI with raw sensors on. Otherwise
    // one reason is enough: the UI is visible, raw sensors are shown, or a slot needs a
    // temperature, which the weather slot does as well.
    const Case cases[] = {
        {"visible", true, {"cpu"}, false, false, true},
        {"hidden, cpu slot", false, {"cpu"}, false, false, false},
        {"hidden, temp slot", false, {"cpu", "temp"}, false, false, true},
        {"hidden, weather slot", false, {"weather"}, false, false, true},
        {"hidden, raw sensors shown", false, {"cpu"}, true, false, true},
        {"a newer system, visible", true, {"temp"}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorActivity::setIsUIVisible(c.visible);
        defaults().setStringList(SettingsKeys::menuBarSlots, c.slots);
        DeveloperModeStore::shared().setShowRawSensors(c.rawSensors);
        VantlePlatform::setIsMacOS26OrLater(c.newerSystem);
        EXPECT_EQ(CPUMonitor::shouldReadSensors(), c.read);
    }
}

TEST_F(CPUTemperatureSettings, EachFixtureMachinePublishesItsTemperature) {
    // The first tick publishes no load, so every machine is idle here.
    struct Case {
        const char* machine;
        double celsius;
        QString source;
        int sensors;
    };
    // Each sum is the idle formula: mean of the three hottest, hottest, middle reading. The laptop
    // gives 27.683 + 15.6 + 6.9 = 50.183. With an even count the upper of the two middle readings
    // is used, so the desktop's 61.25 appears both as hottest and as middle.
    const Case cases[] = {
        // Die keys TC0P and TC0C...TC5C: 43 44 45 46 49 50 52.
        {"intel-laptop", 0.55 * (49 + 50 + 52) / 3.0 + 0.3 * 52 + 0.15 * 46, "Die idle (7)", 7},
        // Tctl as TC0D and Tccd1 as TC0C.
        {"amd-desktop", 0.55 * (55.5 + 61.25) / 2 + 0.3 * 61.25 + 0.15 * 61.25, "Die idle (2)", 2},
        // Seven die keys; TCGC is left out.
        {"applesmc-machine", 0.55 * 58 + 0.3 * 59 + 0.15 * 56, "Die idle (7)", 7},
        {"minimal-vm", 38, CPUMonitor::kEstimateSource, 0},
    };
    MonitorActivity::setIsUIVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        CPUMonitor monitor(test::linuxFixturesDir() + "/" + c.machine, test::linuxFixturesDir() + "/" + c.machine);
        QSignalSpy published(&monitor, &CPUMonitor::snapshotChanged);
        tickAndPublish(monitor);
        EXPECT_EQ(published.count(), 1);
        EXPECT_NEAR(monitor.temperature(), c.celsius, 1e-4);
        EXPECT_EQ(monitor.tempSource(), c.source);
        EXPECT_EQ(monitor.smcSensorCount(), c.sensors);
        EXPECT_EQ(monitor.thermalState(), ThermalState::Nominal);
    }
}

TEST_F(CPUTemperatureSettings, BadSensorFilesNeverReachThePublishedTemperature) {
    struct Case {
        const char* name;
        std::vector<const char*> cores;  // coretemp inputs of Core 0, Core 1, ...
        double celsius;
        int sensors;
    };
    // The inputs are in thousandths of a degree. In the first case only 50 and 60 survive, giving
    // 30.25 + 18 + 9 = 57.25; the sensor count covers the survivors, not the files.
    const Case cases[] = {
        {"some good",
         {"-273000\n", "", "garbage\n", "255000\n", "50000\n", "60000\n"},
         0.55 * 55 + 0.3 * 60 + 0.15 * 60,
         2},
        // Nothing plausible among the die keys: the ACPI zone is all that is left.
        {"none good", {"-273000\n", "255000\n", "-1\n"}, 45, 1},
    };
    MonitorActivity::setIsUIVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FixtureTree machine("linux/minimal-vm");
        machine.write("sys/class/hwmon/hwmon0/name", "coretemp\n");
        for (size_t i = 0; i < c.cores.size(); ++i) {
            // Labels and inputs pair up by number, and the cores start at temp2: Core 0 is temp2,
            // Core 1 is temp3.
            machine.write(QString("sys/class/hwmon/hwmon0/temp%1_label").arg(i + 2),
                          QString("Core %1\n").arg(i).toUtf8());
            machine.write(QString("sys/class/hwmon/hwmon0/temp%1_input").arg(i + 2), c.cores[i]);
        }
        machine.write("sys/class/hwmon/hwmon1/temp1_input", "99000\n");  // no name: not used
        // The zone is present in both cases but matters only in the second. While any die key is
        // usable, its 45 is neither averaged in nor counted.
        machine.write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
        machine.write("sys/class/thermal/thermal_zone0/temp", "45000\n");
        CPUMonitor monitor(machine.root(), machine.root());
        tickAndPublish(monitor);
        EXPECT_NEAR(monitor.temperature(), c.celsius, 1e-9);
        EXPECT_EQ(monitor.smcSensorCount(), c.sensors);
        EXPECT_EQ(monitor.thermalState(), ThermalState::Nominal);
    }
}

// The same laptop gives seven readings when the UI is visible. Here it has to be hidden, as a
// visible UI would have the sensors read whatever the slots say.
TEST_F(CPUTemperatureSettings, WithoutATemperatureOnShowTheEstimateStands) {
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu"});
    CPUMonitor monitor(test::linuxFixturesDir() + "/intel-laptop", test::linuxFixturesDir() + "/intel-laptop");
    tickAndPublish(monitor);
    EXPECT_EQ(monitor.tempSource(), CPUMonitor::kEstimateSource);
    EXPECT_EQ(monitor.smcSensorCount(), 0);
    EXPECT_EQ(monitor.temperature(), 38);
}

TEST_F(CPUTemperatureSettings, ANewerSystemSaysTheSmcIsOff) {
    MonitorActivity::setIsUIVisible(true);
    // With the UI visible the sensors would otherwise be read, so this flag alone causes the
    // estimate and its different source text.
    VantlePlatform::setIsMacOS26OrLater(true);
    CPUMonitor monitor(test::linuxFixturesDir() + "/intel-laptop", test::linuxFixturesDir() + "/intel-laptop");
    tickAndPublish(monitor);
    EXPECT_EQ(monitor.tempSource(), "Estimated (macOS 26 — SMC disabled)");
    EXPECT_EQ(monitor.smcSensorCount(), 0);
    EXPECT_EQ(monitor.temperature(), 38);
}

TEST_F(CPUTemperatureSettings, SmoothingFollowsRisesFastAndFallsSlowly) {
    CPUMonitor monitor(test::linuxFixturesDir() + "/minimal-vm", test::linuxFixturesDir() + "/minimal-vm");
    QSignalSpy published(&monitor, &CPUMonitor::snapshotChanged);
    // Three equal readings make the chosen temperature exactly that value, because the weights add
    // up to 1. What the checks below see is then the smoothing alone.
    const auto sample = [](double celsius) {
        return SensorSample{false, ThermalState::Nominal, {celsius, celsius, celsius}};
    };
    monitor.samplePower(sample(50));  // no load sample yet: taken as it is
    EXPECT_DOUBLE_EQ(monitor.temperature(), 50);
    const QString source = monitor.tempSource();
    // This is the first load sample, and from here on new temperatures are blended with the
    // previous one instead of replacing it.
    monitor.applyCPUUsage(10, {}, false);
    monitor.samplePower(sample(60));  // a rise of more than 0.4
    // A rise takes 78 % of the new value: 46.8 + 11 = 57.8. The fall below takes only 48 %: 19.2 +
    // 30.056 = 49.256.
    EXPECT_DOUBLE_EQ(monitor.temperature(), 60 * 0.78 + 50 * 0.22);
    const double risen = monitor.temperature();
    monitor.samplePower(sample(40));  // a fall at 10 % load
    EXPECT_DOUBLE_EQ(monitor.temperature(), 40 * 0.48 + risen * 0.52);
    const double fallen = monitor.temperature();
    EXPECT_EQ(published.count(), 4) << "three temperatures and a load";
    // A step that lands on the same value (to the last bit) announces nothing.
    monitor.samplePower(sample(fallen));
    // Blending a value with itself, 0.48 and 0.52 of it, can round to a neighbouring double. That
    // counts as a change and is announced, so both counts are accepted.
    EXPECT_EQ(published.count(), monitor.temperature() == fallen ? 4 : 5);
    EXPECT_EQ(monitor.tempSource(), source) << "the source text never changed after the first step";
}

TEST_F(CPUTemperatureSettings, OnThisMachineTheEstimateIsPlausibleAndSaysSo) {
    MonitorActivity::setIsUIVisible(true);
    CPUMonitor monitor;
    // The first tick has no load to publish, so a second one is needed for the estimate to work
    // from a measured load.
    tickAndPublish(monitor);
    tickAndPublish(monitor);
    EXPECT_GE(monitor.temperature(), 15);
    EXPECT_LE(monitor.temperature(), 112);
    if (monitor.smcSensorCount() == 0) {
        EXPECT_EQ(monitor.tempSource(), CPUMonitor::kEstimateSource);
        EXPECT_TRUE(monitor.tempSource().contains("estimate"));
        // Without sensors the tighter range of the estimate applies. Smoothing cannot leave it,
        // since a blend of two values within 38...108 lies between them.
        EXPECT_GE(monitor.temperature(), 38);
        EXPECT_LE(monitor.temperature(), 108);
    }
}

}  // namespace
}  // namespace vantle
