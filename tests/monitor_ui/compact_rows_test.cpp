/*
 * Holds the narrow monitor rows and the low power badge to their texts, colours and geometry. The
 * static functions that turn readings into texts are compared with tables of expected values, with
 * no widget in between. The widgets are then built on monitors over fixture trees, fed or left
 * unsampled, clicked, and rendered so that single pixels can be read. Expected colours come from
 * the same shared palette and customization store that the views use. The fixture for the live
 * power row also switches a process-wide animation flag, so its set-up and tear-down belong
 * together.
 */
#include "monitor_ui/battery_cpu_power_row.h"
#include "ui_kit/low_power_mode_badge.h"
#include "monitor_ui/network_monitor_row.h"

#include "battery/battery_test_support.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"
#include "support/view_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Panels = std::array<ExpandedStatPanel::Content, 3>;
using Readings = BatteryCpuPowerRow::Readings;

using test::nan;

using CompactRows = test::ViewTest;

// Each case gives the battery snapshot, the time left, the gauge text and the CPU snapshot, in
// that order, and then the three panels from left to right. Time left wins over the gauge text:
// the case with both "45 min" and "gauge 20%" expects "left 45 min".
TEST_F(CompactRows, BatteryChargeAndCpuPanelsTellThePowerSituation) {
    // Read from the store rather than written out, so the table holds for whichever accent is set.
    const QColor accent = UICustomizationStore::shared().accentColor();
    const QColor green = ThemePalette::green();
    const QColor orange = ThemePalette::orange();
    struct Case {
        const char* name;
        Readings readings;
        Panels panels;
    };
    // The CPU colour follows the load and not the watts: 12 is green, 42.4 and 55 take the accent,
    // 95 is red, and a load that is no number also ends up red. The CPU subtitle names the power
    // source when a battery is present; without one it shows the rounded load, so 42.4 becomes
    // "42% load". The battery colour turns green while charging and stays the accent even at 18 %.
    const Case cases[] = {
        {"a desktop",
         {{.chargeRateText = "—"}, std::nullopt, std::nullopt, {.totalUsage = 42.4, .packagePowerWatts = 6.24}},
         {{{"BATTERY", "—", "%", std::nullopt, accent},
           {"CHARGE", "N/A", "", "desktop", QColor()},
           {"CPU", "6.2", "W", "42% load", accent}}}},
        {"a laptop charging, the gauge apart from the level",
         {{.isPresent = true, .levelPercent = 64, .isCharging = true, .isOnAC = true, .chargeRateText = "+38.2 W"},
          std::nullopt,
          "gauge 61%",
          {.totalUsage = 55, .packagePowerWatts = 12.0}},
         {{{"BATTERY", "64", "%", "gauge 61%", green},
           {"CHARGE", "+38.2 W", "", "charging", orange},
           {"CPU", "12.0", "W", "charging", accent}}}},
        {"on AC, not charging",
         {{.isPresent = true, .levelPercent = 100, .isOnAC = true, .chargeRateText = "—"},
          std::nullopt,
          std::nullopt,
          {.totalUsage = 12, .packagePowerWatts = 3.0}},
         {{{"BATTERY", "100", "%", std::nullopt, accent},
           {"CHARGE", "—", "", "plugged in", QColor()},
           {"CPU", "3.0", "W", "on AC", green}}}},
        {"on battery with 45 minutes left",
         {{.isPresent = true, .levelPercent = 18, .chargeRateText = "−9.1 W"},
          "45 min",
          "gauge 20%",
          {.totalUsage = 95, .packagePowerWatts = 30.5}},
         {{{"BATTERY", "18", "%", "left 45 min", accent},
           {"CHARGE", "−9.1 W", "", "on battery", QColor()},
           {"CPU", "30.5", "W", "on battery", ThemePalette::red()}}}},
        {"readings that are no numbers",
         {{.chargeRateText = "—"}, std::nullopt, std::nullopt, {.totalUsage = nan, .packagePowerWatts = nan}},
         {{{"BATTERY", "—", "%", std::nullopt, accent},
           {"CHARGE", "N/A", "", "desktop", QColor()},
           {"CPU", "—", "W", "—", ThemePalette::red()}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Panels panels = BatteryCpuPowerRow::panelsFor(c.readings);
        for (int i = 0; i < 3; ++i) {
            // Together with the case name this puts the panel's index into a failure message,
            // since the five checks below read the same for each panel.
            SCOPED_TRACE(i);
            EXPECT_EQ(panels[i].title, c.panels[i].title);
            EXPECT_EQ(panels[i].value, c.panels[i].value);
            EXPECT_EQ(panels[i].unit, c.panels[i].unit);
            EXPECT_EQ(panels[i].subtitle, c.panels[i].subtitle);
            // An expected QColor() is an invalid colour, which does not equal black or any other
            // valid one, so a panel that is given a real colour by mistake fails here.
            EXPECT_EQ(panels[i].color, c.panels[i].color);
        }
    }
}

class PowerRowOnMonitors : public test::BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // Set through a static call, so it reaches views that do not exist yet. It has to come
        // before the test builds its row.
        VantleMotion::setAnimationsEnabled(false);
    }
    // Undoes the set-up in reverse order. It writes true instead of a remembered value, which
    // means animations are taken to be on outside this fixture.
    void TearDown() override {
        VantleMotion::setAnimationsEnabled(true);
        BatteryTest::TearDown();
    }
};

TEST_F(PowerRowOnMonitors, FollowsTheBatteryAndRunsTheTapOfEachPanel) {
    auto battery = monitorOn(test::sysfsFixture("absent"));
    CPUMonitor cpu(test::fixturesDir() + "/linux/minimal-vm", test::fixturesDir() + "/linux/minimal-vm");
    int batteryTaps = 0;
    // The row is given the battery callback and no CPU action. It works on references to both
    // monitors and the callback refers to the counter, so all three are declared before the row
    // and outlive it.
    BatteryCpuPowerRow row(*battery, cpu, [&] { ++batteryTaps; });
    row.resize(420, 90);
    row.show();
    EXPECT_EQ(row.panel(0)->content().value, "—") << "nothing sampled yet";
    EXPECT_EQ(row.panel(1)->content().subtitle, "desktop");

    BatterySnapshot laptop;
    laptop.isPresent = true;
    laptop.levelPercent = 72;
    laptop.levelKnown = true;
    laptop.chargeRateText = "−8.4 W";
    // 192 minutes are 3 × 60 + 12, which the first panel must show as "left 3h 12m".
    laptop.timeRemainingMinutes = 192;
    battery->apply(laptop);
    // The row catches up through the event loop, so the test waits for the new level. It stops
    // here if that never arrives, because the texts below would then still be those of the desktop
    // state.
    ASSERT_TRUE(test::spinUntil([&] { return row.panel(0)->content().value == "72"; }));
    EXPECT_EQ(row.panel(0)->content().subtitle, "left 3h 12m");
    EXPECT_EQ(row.panel(1)->content().value, "−8.4 W");
    EXPECT_EQ(row.panel(2)->content().subtitle, "on battery");

    // Clicks each panel at its centre, in the panel's own coordinates. The battery and charge
    // panels share the one callback, so three clicks count two taps; the disabled CPU panel adds
    // none.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(row.panel(i), Qt::LeftButton, {}, row.panel(i)->rect().center());
    }
    EXPECT_EQ(batteryTaps, 2);
    EXPECT_FALSE(row.panel(2)->isEnabled()) << "no CPU power action was given";
}

TEST(NetworkRowTexts, InterfaceLabelNameAndRates) {
    struct Case {
        NetworkSnapshot readings;
        NetworkMonitorRow::Texts texts;
    };
    // A rate below 1 keeps two decimals (0.5 gives "0.50"), 12.34 keeps one, and 1240 moves up to
    // "1.2 Gbps". Exactly 0 is a plain "0 Mbps", while a rate that is no number becomes a dash.
    // Losing the link replaces the interface name but keeps the label, and an empty name gives an
    // empty label.
    const Case cases[] = {
        {{"wlp0s20f3", 12.34, 0.5, true}, {"Wi-Fi", "wlp0s20f3", "12.3 Mbps", "0.50 Mbps"}},
        {{"enp3s0", 1240, 0, true}, {"Ethernet", "enp3s0", "1.2 Gbps", "0 Mbps"}},
        {{"enp3s0", 0, 0, false}, {"Ethernet", "No link", "0 Mbps", "0 Mbps"}},
        {{"", nan, -nan, false}, {"", "No link", "—", "—"}},
    };
    for (const Case& c : cases) {
        const NetworkMonitorRow::Texts texts = NetworkMonitorRow::textsFor(c.readings);
        EXPECT_EQ(texts.label, c.texts.label);
        EXPECT_EQ(texts.detail, c.texts.detail);
        EXPECT_EQ(texts.download, c.texts.download);
        EXPECT_EQ(texts.upload, c.texts.upload);
    }
}

TEST_F(CompactRows, TheNetworkRowShowsNoLinkBeforeTheFirstPassAndPutsTheRatesRight) {
    test::FixtureTree tree("linux/minimal-vm");
    // Built but not asked to sample, so the row has to cope with a monitor that has no reading
    // yet.
    NetworkMonitor net(tree.root());
    NetworkMonitorRow row(net);
    row.resize(360, row.sizeHint().height());
    EXPECT_EQ(row.texts().detail, "No link");
    const NetworkMonitorRow::Frames f = row.frames();
    // Strict comparisons: the detail must end before the download arrow begins, and the download
    // rate before the upload arrow, so nothing overlaps at this width.
    EXPECT_LT(f.detail.right(), f.downArrow.left());
    EXPECT_LT(f.download.right(), f.upArrow.left());
    EXPECT_NEAR(f.upload.right(), 360, 1);

    const QImage image = test::render(row);
    bool accentArrow = false;
    bool greenArrow = false;
    // Searches the arrow's columns over the full height of the row; one pixel close to the accent
    // is enough. The tolerance is wide because the smoothed edges of a thin shape blend with what
    // lies behind it.
    for (int x = int(f.downArrow.left()); x <= int(f.downArrow.right()); ++x) {
        for (int y = 0; y < row.height(); ++y) {
            accentArrow |= test::near(image.pixelColor(x, y), UICustomizationStore::shared().accentColor(), 60);
        }
    }
    for (int x = int(f.upArrow.left()); x <= int(f.upArrow.right()); ++x) {
        for (int y = 0; y < row.height(); ++y)
            greenArrow |= test::near(image.pixelColor(x, y), ThemePalette::green(), 60);
    }
    EXPECT_TRUE(accentArrow);
    EXPECT_TRUE(greenArrow);
}

TEST_F(CompactRows, TheBadgeIsAGreenPillWithALeafAndItsCompactFormIsSmaller) {
    LowPowerModeBadge regular;
    LowPowerModeBadge compact(true);
    EXPECT_EQ(LowPowerModeBadge::styleFor(false).text, "Low Power");
    EXPECT_EQ(LowPowerModeBadge::styleFor(true).text, "LP");
    EXPECT_LT(compact.sizeHint().width(), regular.sizeHint().width());
    EXPECT_LT(compact.sizeHint().height(), regular.sizeHint().height());
    EXPECT_EQ(regular.toolTip(), LowPowerModeBadge::toolTipText());

    // No layout holds this badge, so it is given its preferred size by hand before the symbol's
    // place and the pixels are read.
    regular.resize(regular.sizeHint());
    const QImage image = test::render(regular);
    // The leaf is checked against the solid green, the pill's fill against the same green at 14 %
    // over white: a channel that is 0 in the green would come out at about 219 there. The tighter
    // tolerance of 6 keeps so faint a fill from being confused with plain white.
    const QColor green = LowPowerModeBadge::badgeGreen();
    const QRectF leaf = regular.symbolRect();
    EXPECT_TRUE(test::near(image.pixelColor(leaf.center().toPoint()), green, 25));
    // Inside the outline, left of the leaf: the faint green fill.
    EXPECT_TRUE(
        test::near(image.pixelColor(3, regular.height() / 2), test::over(test::withAlpha(green, 0.14), Qt::white), 6));
    // The rounded corner leaves the very corner clear.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace vantle
