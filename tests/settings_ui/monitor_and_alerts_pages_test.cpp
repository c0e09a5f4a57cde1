/*
 * Checks the monitor page's switches and the alerts page's sliders against the stored defaults and
 * the services they control. On the alerts page an edit reaches the advisor at once, while saving
 * it and restarting the monitoring come a little later, or when the page is destroyed. The tests
 * therefore count saves, wait for pending edits and close pages in the middle of a drag.
 * Monitoring may run only while the interface counts as visible, and the fixture opens and closes
 * that gate.
 */
#include "settings_ui/settings_alerts_section.h"
#include "settings_ui/settings_monitor_section.h"

#include "advisor/system_advisor_model.h"
#include "platform/user_defaults.h"
#include "sampling/monitor_activity.h"
#include "settings/monitor_panel.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/settings_slider_row.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"
#include "ui_kit/settings_switch.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantle {
namespace {

platform::UserDefaults& storedDefaults() { return platform::UserDefaults::shared(); }

using MonitorPageTest = test::ViewTest;

TEST_F(MonitorPageTest, FreshDefaultsShowEverythingButSoloAndTheSwitchesWriteTheirKeys) {
    SettingsMonitorSection page;
    EXPECT_TRUE(page.stressSwitch()->isChecked());
    EXPECT_TRUE(page.benchmarkSwitch()->isChecked());
    EXPECT_TRUE(page.networkSwitch()->isChecked());
    ASSERT_NE(page.soloSwitch(), nullptr) << "this build is a prerelease";
    EXPECT_FALSE(page.soloSwitch()->isChecked());
    EXPECT_TRUE(page.weatherSwitch()->isChecked());
    QStringList listed;
    // The names are gathered in the order listed, so the comparison below fixes the order of the
    // panels as well as which ones appear.
    for (const MonitorPanel panel : SettingsMonitorSection::listedPanels()) {
        listed.append(rawValue(panel));
        EXPECT_TRUE(page.panelSwitch(panel)->isChecked());
    }
    EXPECT_EQ(listed, (QStringList{"cpu", "gpu", "memory", "disk", "network", "battery", "sensors", "settings"}))
        << "Cleaner is never listed";
    // A panel that is not listed has no switch, and asking for it gives null.
    EXPECT_EQ(page.panelSwitch(MonitorPanel::cleaner), nullptr);
    EXPECT_EQ(page.panelSwitch(MonitorPanel::battery)->text(), "Battery & Power");

    QTest::mouseClick(page.panelSwitch(MonitorPanel::gpu), Qt::LeftButton);
    // The key is spelled out instead of built from the panel, so a change to the stored name,
    // which would lose users' settings, fails here.
    EXPECT_EQ(storedDefaults().boolValue("kelvas.panelVisible.gpu"), false);
    EXPECT_FALSE(isPanelVisible(MonitorPanel::gpu));
    QTest::mouseClick(page.panelSwitch(MonitorPanel::gpu), Qt::LeftButton);
    EXPECT_EQ(storedDefaults().boolValue("kelvas.panelVisible.gpu"), true) << "the key stays present";
    QTest::mouseClick(page.soloSwitch(), Qt::LeftButton);
    EXPECT_EQ(storedDefaults().boolValue(MonitorPreferences::soloMode), true);
    QTest::mouseClick(page.networkSwitch(), Qt::LeftButton);
    EXPECT_EQ(storedDefaults().boolValue(MonitorPreferences::showNetworkUI), false);
}

TEST_F(MonitorPageTest, SwitchingTheStressToolOffStopsARunningTestAndTheBenchmarkLocksItsSwitch) {
    SettingsMonitorSection page;
    // Started directly and not from the page, so the switch has to act on the shared tester
    // whoever began the test.
    StressTester::shared().start();
    ASSERT_TRUE(StressTester::shared().isRunning());
    QTest::mouseClick(page.stressSwitch(), Qt::LeftButton);
    EXPECT_FALSE(StressTester::shared().isRunning());
    EXPECT_EQ(storedDefaults().boolValue(MonitorPreferences::showStressUI), false);
    QTest::mouseClick(page.stressSwitch(), Qt::LeftButton);
    EXPECT_FALSE(StressTester::shared().isRunning()) << "switching it on starts nothing";

    BenchmarkRunner::shared().run();
    ASSERT_TRUE(BenchmarkRunner::shared().isRunning());
    // The switch is locked for as long as a benchmark runs. It need not unlock inside cancel
    // itself, so that is waited for.
    EXPECT_FALSE(page.benchmarkSwitch()->isEnabled());
    BenchmarkRunner::shared().cancel();
    EXPECT_TRUE(test::spinUntil([&] { return page.benchmarkSwitch()->isEnabled(); }));
}

// The pages receive this fixture's own advisor by reference; as a member it outlives every page
// that a test creates on its stack.
class AlertsPageTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        advisor.setThresholds({});
        UICustomizationStore::shared().resetColorThresholds();
        // The page is shown, so the gate lets the advisor run.
        MonitorActivity::setIsUIVisible(true);
    }
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        advisor.stopMonitoring();
        test::ViewTest::TearDown();
    }
    // Counts the changes to the thresholds key while the work runs. The connection ends with the
    // local context object, so the lambda cannot touch the counter after the return. A save made
    // on closing the page counts only if the page is created inside the work.
    int savesDuring(const std::function<void()>& work) {
        int saves = 0;
        QObject context;
        QObject::connect(&storedDefaults(), &platform::UserDefaults::changed, &context, [&](const QString& key) {
            if (key == SettingsKeys::advisorThresholds) ++saves;
        });
        work();
        return saves;
    }
    // Setting the slider's value emits valueChanged right away, like one step of a drag. A value
    // equal to the present one emits nothing, so callers pass a different one.
    static void drag(SettingsSliderRow* row, int value) { row->slider()->setValue(value); }

    SystemAdvisorModel advisor;
};

TEST_F(AlertsPageTest, AnEditIsPublishedAtOnceAndSavedWithAFreshMonitoringSoonAfter) {
    int saves = 0;
    saves = savesDuring([&] {
        SettingsAlertsSection page(advisor);
        EXPECT_FALSE(page.hasUnsavedEdit()) << "showing the page saves nothing";
        // Five steps without a turn of the event loop between them: each is published, but they
        // must end up as one save.
        for (int value = 81; value <= 85; ++value) drag(page.thresholdRows().at(0), value);
        EXPECT_EQ(advisor.thresholds().tempWarning, 85) << "published at once";
        EXPECT_EQ(page.thresholdRows().at(0)->valueText(), "85");
        EXPECT_TRUE(page.hasUnsavedEdit());
        EXPECT_TRUE(test::spinUntil([&] { return !page.hasUnsavedEdit(); }));
    });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(AdvisorThresholds::load().tempWarning, 85);
    EXPECT_TRUE(advisor.isMonitoring());

    // Proactive alerts off: saved at once, and the restart schedules no timer.
    saves = savesDuring([&] {
        // The page is destroyed inside the counted work, so a count of one also shows that closing
        // it does not save a second time.
        SettingsAlertsSection page(advisor);
        QTest::mouseClick(page.proactiveSwitch(), Qt::LeftButton);
    });
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(AdvisorThresholds::load().proactiveEnabled);
    EXPECT_FALSE(advisor.isMonitoring());

    // Leaving the page mid-drag saves the last value.
    saves = savesDuring([&] {
        SettingsAlertsSection page(advisor);
        // The page closes with the edit still pending and no event processed, so its destruction
        // has to do the saving.
        drag(page.thresholdRows().at(5), 33);
    });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(AdvisorThresholds::load().batteryLow, 33);
}

TEST_F(AlertsPageTest, ASaveAfterThePanelAndWindowWentAwayLeavesTheAdvisorStopped) {
    // A save normally restarts the monitoring. Both ways a save can come after the last window is
    // hidden are tried: on closing the page, and from the delayed save while the page still
    // exists.
    for (const bool closedMidDrag : {true, false}) {
        SCOPED_TRACE(closedMidDrag ? "the page closed mid-drag" : "the drag's last save came late");
        advisor.startMonitoring();
        {
            SettingsAlertsSection page(advisor);
            // The flag adds 1 or 0, giving 94 in the first round and 93 in the second, so each
            // round makes a real change and its saved value can be told apart.
            drag(page.thresholdRows().at(1), 93 + int(closedMidDrag));
            // What the gate does when the last window hides.
            MonitorActivity::setIsUIVisible(false);
            // Stopped after the edit but before its save, which is the order that could wrongly
            // wake the advisor.
            advisor.stopMonitoring();
            if (!closedMidDrag) {
                ASSERT_TRUE(test::spinUntil([&] { return !page.hasUnsavedEdit(); }));
            }
        }
        EXPECT_EQ(AdvisorThresholds::load().tempCritical, 93 + int(closedMidDrag)) << "saved all the same";
        EXPECT_FALSE(advisor.isMonitoring());
        // Opens the gate again so that the second round can start the advisor.
        MonitorActivity::setIsUIVisible(true);
    }
}

TEST_F(AlertsPageTest, ADragOfTwoHundredValuesWritesTheFileAndRestartsTheAdvisorOnlyAFewTimesASecond) {
    SettingsAlertsSection page(advisor);
    // Writes out what is already waiting, so that it is not counted as the drag's doing.
    storedDefaults().flush();
    const quint64 writesBefore = storedDefaults().fileWrites();
    QElapsedTimer clock;
    clock.start();
    const int saves = savesDuring([&] {
        for (int step = 0; step < 200; ++step) {
            drag(page.thresholdRows().at(1), 65 + step % 40);
            drag(page.colorRows().at(0), 10 + step % 50);
            // Also runs the event loop, which gives the save and write timers their chance to fire
            // during the drag.
            test::spinFor(5);  // a drag's pace: a value every few milliseconds
        }
        EXPECT_TRUE(test::spinUntil([&] { return !page.hasUnsavedEdit(); }));
        // Waits past the coalescing time so that the last file write falls inside the measured
        // period.
        test::spinFor(platform::UserDefaults::kCoalesceMs + 100);
    });
    const double seconds = clock.elapsed() / 1000.0;
    const quint64 writes = storedDefaults().fileWrites() - writesBefore;
    std::printf("[ perf ] 200 slider steps in %.2f s: %d threshold saves, %llu defaults file writes\n", seconds, saves,
                static_cast<unsigned long long>(writes));
    // The limit grows with the time measured, so a slow machine is allowed more saves. With an
    // interval of 250 ms, a run of 2 s would allow 2000 / 250 + 2 = 10; the extra two cover the
    // first and last save.
    EXPECT_LE(saves, seconds * 1000 / SettingsAlertsSection::kPersistIntervalMs + 2);
    EXPECT_LE(double(writes), seconds * 1000 / platform::UserDefaults::kCoalesceMs + 2);
    // The last step is 199: 199 % 40 is 39, so the threshold ends at 104, and 199 % 50 is 49, so
    // the colour limit ends at 59.
    EXPECT_EQ(AdvisorThresholds::load().tempCritical, 65 + 199 % 40) << "the last value is the one saved";
    EXPECT_EQ(UICustomizationStore::shared().cpuGreenMax(), 10 + 199 % 50);
}

TEST_F(AlertsPageTest, ValuesOutOfRangeShowAsTheyAreAndTheColourResetWritesAllFive) {
    AdvisorThresholds stored;
    stored.tempWarning = 120;
    // Shown as 84: the fraction is cut off, where rounding would give 85.
    stored.cpuWarning = 84.9;
    advisor.setThresholds(stored);
    UICustomizationStore::shared().setCpuGreenMax(25);
    SettingsAlertsSection page(advisor);
    EXPECT_EQ(page.thresholdRows().at(0)->valueText(), "120");
    EXPECT_EQ(page.thresholdRows().at(2)->valueText(), "84");
    EXPECT_EQ(page.colorRows().at(0)->valueText(), "25");
    EXPECT_EQ(advisor.thresholds().tempWarning, 120) << "not clamped";

    // With two keys gone and cpu green at 25, the reset has to write the defaults out, even for
    // values that have no stored entry.
    for (const QString& key : {SettingsKeys::uiCpuGreenMax, SettingsKeys::uiTempOrangeMax})
        storedDefaults().remove(key);
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    EXPECT_EQ(storedDefaults().doubleValue(SettingsKeys::uiCpuGreenMax), 40);
    EXPECT_EQ(storedDefaults().doubleValue(SettingsKeys::uiTempOrangeMax), 80);
    EXPECT_EQ(page.colorRows().at(0)->valueText(), "40");
    // A value that is not a number has no digits to show, so the row gives a dash.
    EXPECT_EQ(SettingsSliderRow::valueText(test::nan), "—");
}

}  // namespace
}  // namespace vantle
