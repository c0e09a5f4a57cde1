/*
 * Tests the compile-farm card from two sides. Status tests feed process lists and times to the
 * shared detector and read the line the card shows; ledger tests fill a ledger owned by the
 * fixture and read its rows and today's total. Detector and settings outlive a single test, so the
 * fixture resets them before and after each one. In these tests the card follows the detector, the
 * ledger and the setting at once, with no spinning of the event loop.
 */
#include "lab/build_ledger.h"
#include "lab/compile_farm_detector.h"
#include "lab_ui/lab_farm_card.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/view_theme.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include "lab_ui/recording_card_host.h"
#include "support/view_test_support.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The card over the shared detector, walked through a build on a clock of the
// test's own, and a ledger of its own.
class FarmCardTest : public test::ViewTest {
protected:
    // The base class sets up first, since reset() already touches the settings. Resetting here as
    // well as in TearDown means a build left in the shared detector by earlier code cannot leak
    // in.
    void SetUp() override {
        ViewTest::SetUp();
        reset();
    }
    // The shared ledger is cleared too, although the cards here read the fixture's own, so that no
    // entry left there reaches another test. The base class goes last, after the settings have
    // been put back.
    void TearDown() override {
        reset();
        BuildLedger::shared().clear();
        ViewTest::TearDown();
    }
    // Switching the mode off clears the build at once.
    static void reset() {
        CompileFarmDetector::shared().setModeOn(false);
        // Removed rather than set to true: an absent value means on, so the next test starts with
        // the mode on and nothing stored.
        SettingsKeys::compileFarmMode.remove();
    }
    // The same offset goes to the elapsed-time clock and to the wall time, so the two cannot drift
    // apart. A test must pass rising seconds.
    void tickAt(int second, const QStringList& processes) {
        detector.tickAt(CompileFarmDetector::Clock::time_point(std::chrono::seconds(second)), t0.addSecs(second),
                        processes, 70);
    }
    // Five ticks four seconds apart, from 0 to 16, keep the tools in sight long enough to count as
    // a build. The shell is in the list to show that it is ignored.
    void startBuild() {
        for (int second = 0; second <= 16; second += 4) tickAt(second, {"bash", "cc1plus", "/usr/bin/as"});
    }
    void record(const QDateTime& start, double minutes, double peak) {
        ledger.record(start, start.addSecs(qint64(minutes * 60)), {"cc1plus", "ld.lld"}, peak);
    }

    CompileFarmDetector& detector = CompileFarmDetector::shared();
    BuildLedger ledger;
    test::RecordingCardHost host;
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const QDateTime noon{QDate(2026, 12, 15), QTime(12, 0)};
};

TEST_F(FarmCardTest, StatusFollowsTheDetectorThroughABuildAndItsCoolDown) {
    LabFarmCard card(host, detector, ledger);
    RoleLabel* status = card.statusLine();
    const QColor idleColor = status->color();
    EXPECT_EQ(status->text(), u"Idle — no compile tools detected");
    EXPECT_NE(idleColor, ThemePalette::orange());

    startBuild();
    ASSERT_TRUE(detector.isBuilding());
    // Tools are shown by bare name and in sorted order: "/usr/bin/as" loses its path and comes
    // before cc1plus, though it was listed after it.
    EXPECT_EQ(status->text(), u"Building: as, cc1plus");
    EXPECT_EQ(status->color(), ThemePalette::orange());

    tickAt(20, {"bash"});  // a pause between tools: the build goes on with no tool in sight
    ASSERT_TRUE(detector.isBuilding());
    EXPECT_EQ(status->text(), u"Building…");

    // The tools were last seen at second 16, so 36 seconds have now passed without them. That is
    // enough to end the build, where the 4 seconds at the previous tick were not.
    tickAt(52, {"bash"});
    ASSERT_FALSE(detector.isBuilding());
    ASSERT_TRUE(detector.isCoolingDown());
    EXPECT_EQ(status->text(), u"Cool-down after compile");
    EXPECT_EQ(status->color(), idleColor);
}

TEST_F(FarmCardTest, TheSwitchIsTheSharedModeAndTurningItOffEndsTheBuild) {
    LabFarmCard card(host, detector, ledger);
    SettingsSwitch* mode = card.modeSwitch();
    EXPECT_EQ(mode->text(), u"Compile-farm mode");
    EXPECT_TRUE(mode->isChecked()) << "absent means on";

    startBuild();
    ASSERT_EQ(card.statusLine()->text(), u"Building: as, cc1plus");
    mode->click();
    EXPECT_EQ(platform::UserDefaults::shared().boolValue(SettingsKeys::compileFarmMode), false);
    EXPECT_FALSE(detector.isBuilding());
    // Switching off does more than end the build: the detector itself stops.
    EXPECT_FALSE(detector.isStarted());
    EXPECT_EQ(card.statusLine()->text(), u"Idle — no compile tools detected");

    // Written elsewhere (the General page).
    SettingsKeys::compileFarmMode.set(true);
    EXPECT_TRUE(mode->isChecked());
    SettingsKeys::compileFarmMode.set(false);
    EXPECT_FALSE(mode->isChecked());
}

TEST_F(FarmCardTest, TheDividerAboveTheLedgerIsTheFaintHairline) {
    LabFarmCard card(host, detector, ledger);
    MinimalDivider* divider = card.divider();
    divider->resize(40, 1);
    EXPECT_EQ(divider->color().rgb(), ViewTheme::stroke().rgb());
    // Colour and opacity are compared apart because the hairline keeps the stroke's colour and
    // only scales its alpha by 0.14.
    EXPECT_NEAR(divider->color().alphaF(), ViewTheme::stroke().alphaF() * 0.14, 0.001);
    const QImage drawn = test::render(*divider);
    // The line is translucent, so the expected pixel is its colour blended over white.
    EXPECT_TRUE(test::near(drawn.pixelColor(20, 0), test::over(divider->color(), Qt::white)));
}

TEST_F(FarmCardTest, TheLedgerShowsTheFiveNewestAndCountsAllOfTodaysMinutes) {
    record(noon.addDays(-1), 30, 90);  // yesterday: listed, not counted today
    // Run i starts 7 - i hours before noon and lasts i minutes, from 06:00 for one minute to 11:00
    // for six. They are recorded oldest first, so the newest-first rows below depend on the order
    // the ledger or card gives them.
    for (int i = 1; i <= 6; ++i) record(noon.addSecs(-3600 * (7 - i)), i, 60 + i);
    ASSERT_EQ(ledger.entries().size(), 7);

    const auto d = LabFarmCard::displayFor(detector, ledger, noon);
    // 1 + 2 + 3 + 4 + 5 + 6 = 21. The one-minute run counts although it has no row among the five,
    // and yesterday's 30 minutes stay out.
    EXPECT_EQ(d.today, u"Today 21 min");
    EXPECT_EQ(d.ledgerRows, QStringList({"6.0 min · peak 66° · cc1plus, ld.lld", "5.0 min · peak 65° · cc1plus, ld.lld",
                                         "4.0 min · peak 64° · cc1plus, ld.lld", "3.0 min · peak 63° · cc1plus, ld.lld",
                                         "2.0 min · peak 62° · cc1plus, ld.lld"}));

    LabFarmCard card(host, detector, ledger);
    card.show();
    for (int i = 0; i < LabFarmCard::kLedgerRows; ++i) {
        EXPECT_TRUE(card.rows()[i]->isVisible());
        EXPECT_EQ(card.rows()[i]->text(), d.ledgerRows[i]);
    }
    EXPECT_FALSE(card.emptyLine()->isVisible());
}

TEST_F(FarmCardTest, LedgerRowsReadWholeMinutesAndNoNegativeLength) {
    const struct {
        double start, end, peak;
        QStringList tools;
        const char* row;
    } cases[] = {
        {1000, 1090, 71.6, {"ninja"}, "1.5 min · peak 72° · ninja"},
        {1000, 940, 55, {"cc1", "as"}, "0.0 min · peak 55° · cc1, as"},
        {1000, 1000, 0, {}, "0.0 min · peak 0° · "},
    };
    // Length is end minus start in minutes with one decimal: 1090 - 1000 = 90 seconds gives 1.5.
    // An end before the start gives 0.0, and an empty tool list still leaves the separator at the
    // end of the row.
    for (const auto& c : cases) {
        EXPECT_EQ(LabFarmCard::ledgerRow({QStringLiteral("id"), c.start, c.end, c.peak, c.tools}),
                  QString::fromUtf8(c.row));
    }
}

TEST_F(FarmCardTest, ClearingTheLedgerEmptiesItAtOnceAndStoresTheEmptyList) {
    // The live card takes today from the real clock, so this run has to start now, unlike those in
    // the tests that pass noon.
    record(QDateTime::currentDateTime(), 1, 70);
    LabFarmCard card(host, detector, ledger);
    card.show();
    ASSERT_TRUE(card.rows().first()->isVisible());
    ASSERT_FALSE(card.emptyLine()->isVisible());
    ASSERT_EQ(card.todayLine()->text(), u"Today 1 min");

    MinimalButton* clear = nullptr;
    for (MinimalButton* button : card.findChildren<MinimalButton*>()) {
        if (button->text() == u"Clear ledger") clear = button;
    }
    ASSERT_TRUE(clear);
    clear->click();
    EXPECT_TRUE(ledger.entries().isEmpty());
    EXPECT_FALSE(card.rows().first()->isVisible());
    EXPECT_TRUE(card.emptyLine()->isVisible());
    EXPECT_EQ(card.emptyLine()->text(), u"No finished builds recorded yet.");
    EXPECT_EQ(card.todayLine()->text(), u"Today 0 min");
    // Clearing writes an empty JSON list instead of removing the key.
    EXPECT_EQ(platform::UserDefaults::shared().dataValue(SettingsKeys::buildLedger), QByteArray("[]"));
    EXPECT_FALSE(detector.isStarted()) << "the detector is left alone";
}

}  // namespace
}  // namespace vantle
