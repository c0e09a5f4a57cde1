// The first-launch tips: the one-time writers of defaults and the sheet's
// preset choice.
#include "shell/first_launch_tips.h"
#include "shell/first_launch_tips_sheet.h"

#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"

#include "support/defaults_sandbox.h"

#include <QAbstractButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Runs each test on sandboxed defaults and counts the kMenuBarModeChanged posts, so a test can
// tell a write that was announced from a call that did nothing.
class FirstLaunch : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                           [this](const platform::Notification&) { ++posts; });
    }
    QObject context;
    int posts = 0;
};

TEST_F(FirstLaunch, SeedingGivesAnEmptyDomainTheLaptopPresetOnly) {
    FirstLaunchTips::seedMenuBarDefaults();
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), QStringList({"cpu", "temp", "battery"}));
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLayout), "inline");
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLastPreset), "laptop");
    // How many posts the seeding makes is left open. What matters is that the menu bar hears of it
    // at least once.
    EXPECT_GE(posts, 1);

    // Any stored list, an empty one too, is left alone with its layout and preset.
    for (const QStringList& stored : {QStringList{}, QStringList{"ram"}}) {
        // The seeding above stored a last preset, so without clearing, the check below that none
        // is stored would fail.
        clearDefaults();
        // An empty list is a stored value and not a missing key. Seeding goes by whether the key
        // exists, so a user who removed every slot does not get them back.
        defaults().setStringList(SettingsKeys::menuBarSlots, stored);
        defaults().setString(SettingsKeys::menuBarLayout, "minimal");
        // The count still holds the posts from the first seeding, so it is reset just before the
        // call under test.
        posts = 0;
        FirstLaunchTips::seedMenuBarDefaults();
        EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), stored);
        EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLayout), "minimal");
        EXPECT_FALSE(defaults().contains(SettingsKeys::menuBarLastPreset));
        EXPECT_EQ(posts, 0);
    }
}

TEST_F(FirstLaunch, TheLegacyStyleDefaultActsOnceAndThenLeavesTheChoiceAlone) {
    defaults().setString(SettingsKeys::uiStyle, "modern");
    // The first call replaces even a style that was already stored, here "modern", and records
    // that it has run.
    FirstLaunchTips::applyLegacyUIStyleDefault();
    EXPECT_EQ(defaults().stringValue(SettingsKeys::uiStyle), "legacy");
    EXPECT_EQ(defaults().boolValue(SettingsKeys::legacyUIStyleApplied), true);
    defaults().setString(SettingsKeys::uiStyle, "glassdeck");
    // With the record in place the second call changes nothing, so a style chosen after the first
    // one survives every later call.
    FirstLaunchTips::applyLegacyUIStyleDefault();
    EXPECT_EQ(defaults().stringValue(SettingsKeys::uiStyle), "glassdeck");
}

TEST_F(FirstLaunch, TheSheetSeedsWhenShownAndAppliesTheChosenPresetOnConfirm) {
    FirstLaunchTipsSheet sheet;
    EXPECT_EQ(sheet.chosenPreset(), MenuBarPreset::laptop);
    EXPECT_EQ(sheet.descriptionText(), "Laptop: CPU · Temp · Battery");
    // Showing the sheet, not building it, does the seeding. The laptop preset is therefore stored
    // even before any button is pressed.
    sheet.show();
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), QStringList({"cpu", "temp", "battery"}));

    // Choosing changes nothing stored.
    sheet.presetButton(MenuBarPreset::desktop)->click();
    // The choice lives in the sheet until it is confirmed: the description follows it, while the
    // stored preset stays "laptop" and the tips still count as unseen.
    EXPECT_EQ(sheet.chosenPreset(), MenuBarPreset::desktop);
    EXPECT_EQ(sheet.descriptionText(), "Desktop: CPU · Temp · RAM · Network");
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLastPreset), "laptop");
    EXPECT_FALSE(FirstLaunchTips::wereSeen());

    // Set up before the click, as a spy records only signals sent after it is created.
    QSignalSpy dismissed(&sheet, &FirstLaunchTipsSheet::dismissed);
    sheet.confirmButton()->click();
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), QStringList({"cpu", "temp", "ram", "network"}));
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLayout), "inline");
    EXPECT_EQ(defaults().stringValue(SettingsKeys::menuBarLastPreset), "desktop");
    // Applying a preset keeps the slots it replaces. Here those are the laptop slots written when
    // the sheet was shown.
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarPreviousSlots), QStringList({"cpu", "temp", "battery"}));
    EXPECT_TRUE(FirstLaunchTips::wereSeen());
    EXPECT_EQ(dismissed.count(), 1);
}

// The texts come from a static method, so neither a sheet nor the defaults sandbox is needed.
TEST(FirstLaunchTipsTexts, PresetDescriptions) {
    EXPECT_EQ(FirstLaunchTipsSheet::presetDescription(MenuBarPreset::minimal), "Minimal: CPU only");
    EXPECT_EQ(FirstLaunchTipsSheet::presetDescription(MenuBarPreset::laptop), "Laptop: CPU · Temp · Battery");
}

}  // namespace
}  // namespace vantle
