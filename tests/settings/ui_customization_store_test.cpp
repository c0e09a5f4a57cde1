/*
 * Drives the shared customization store through its setters and follows each change to the places
 * it reaches: the Qt signals, the stored defaults and, for some settings, the menu bar
 * notification. The load and temperature colours are computed from the limits held at that moment,
 * so tests change a limit or the accent and ask again. The restart tests run the same body in two
 * processes: the first writes and starts the second, which only reads what was loaded.
 */
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"

#include "support/colour_contrast.h"
#include "support/defaults_sandbox.h"
#include "support/fresh_settings.h"
#include "support/second_run.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantle {
namespace {

UICustomizationStore& customization() { return UICustomizationStore::shared(); }

class UICustomization : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // Counts menu bar posts, to tell the settings that concern the menu bar from those that
        // announce themselves only through the store's signals.
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                           [this](const platform::Notification&) { ++menuBarPosts; });
    }
    void TearDown() override {
        test::restoreFreshSettings();
        DefaultsSandbox::TearDown();
    }
    QObject context;
    int menuBarPosts = 0;
};

TEST_F(UICustomization, EveryAssignmentNotifiesThenWritesEvenWhenUnchanged) {
    QSignalSpy changed(&customization(), &UICustomizationStore::changed);
    QSignalSpy density(&customization(), &UICustomizationStore::densityChanged);
    // Comfortable is already the first-launch value, so neither assignment changes anything. Both
    // must still signal and post, which means a setter may not return early on an equal value.
    customization().setDensity(MenubarDensity::comfortable);
    customization().setDensity(MenubarDensity::comfortable);
    EXPECT_EQ(defaults().stringValue("kelvas.ui.density"), "comfortable");
    EXPECT_EQ(density.count(), 2);
    EXPECT_EQ(menuBarPosts, 2);

    // Once: observers that rebuild on every change do it once.
    changed.clear();
    customization().setAccentPreset(AccentPreset::pink);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults().stringValue("kelvas.ui.accent"), "pink");
    EXPECT_EQ(customization().accentColor(), ThemePalette::pink());

    changed.clear();
    // One setter from each group: click, switch, CPU limit and temperature limit. Four calls must
    // give exactly four signals.
    customization().setMenubarClick(MenubarClickBehavior::mainWindow);
    customization().setShowFans(false);
    customization().setCpuRedMin(95.5);
    // A negative limit is stored as given. The setters do not clamp to a sensible range.
    customization().setTempOrangeMax(-3);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(defaults().stringValue("kelvas.ui.menubarClick"), "mainWindow");
    EXPECT_EQ(defaults().boolValue("kelvas.ui.showFans"), false);
    EXPECT_EQ(defaults().doubleValue("kelvas.ui.cpuRedMin"), 95.5);
    EXPECT_EQ(defaults().doubleValue("kelvas.ui.tempOrangeMax"), -3);
    EXPECT_EQ(menuBarPosts, 2);  // only the density tells the menu bar
}

TEST_F(UICustomization, CpuColourBands) {
    struct Case {
        double load;
        QColor colour;
    };
    // Each limit belongs to the band above it: 39.9 is below 40 and green, 40 itself takes the
    // accent, 70 is orange and 90 red. NaN compares false with every limit, so it drops through
    // all the bands to red.
    const QColor accent = color(AccentPreset::cyan);
    const Case defaultsCases[] = {
        {39.9, ThemePalette::green()},
        {40, accent},
        {69.9, accent},
        {70, ThemePalette::orange()},
        {89.9, ThemePalette::orange()},
        {90, ThemePalette::red()},
        {std::numeric_limits<double>::quiet_NaN(), ThemePalette::red()},
    };
    for (const Case& c : defaultsCases) EXPECT_EQ(UICustomizationStore::cpuColor(c.load), c.colour) << c.load;

    // The middle band takes the current accent.
    customization().setAccentPreset(AccentPreset::purple);
    // The function is static but reads the shared store on each call, so a new accent counts at
    // once.
    EXPECT_EQ(UICustomizationStore::cpuColor(50), ThemePalette::purple());

    // Limits out of order: no load ever takes the accent.
    customization().setCpuGreenMax(80);
    // With green up to 80 and the accent up to 70, green is tested first. A load of 75 is below 80
    // and so green; 80 is below neither limit, but is below 90 and so orange.
    customization().setCpuOrangeMax(70);
    const Case unordered[] = {{75, ThemePalette::green()},
                              {79.9, ThemePalette::green()},
                              {80, ThemePalette::orange()},
                              {89.9, ThemePalette::orange()},
                              {90, ThemePalette::red()}};
    for (const Case& c : unordered) EXPECT_EQ(UICustomizationStore::cpuColor(c.load), c.colour) << c.load;
}

TEST_F(UICustomization, TemperatureColourBands) {
    // Temperature has two limits and three bands, with no accent band between green and orange.
    EXPECT_EQ(UICustomizationStore::temperatureColor(59.9), ThemePalette::green());
    EXPECT_EQ(UICustomizationStore::temperatureColor(60), ThemePalette::orange());
    EXPECT_EQ(UICustomizationStore::temperatureColor(79.9), ThemePalette::orange());
    EXPECT_EQ(UICustomizationStore::temperatureColor(80), ThemePalette::red());
    // 55 was green under the limit of 60. With the limit at 50 it falls into the orange band.
    customization().setTempGreenMax(50);
    EXPECT_EQ(UICustomizationStore::temperatureColor(55), ThemePalette::orange());
}

TEST_F(UICustomization, ResetsTouchOnlyTheirOwnSettings) {
    // Settings of all three groups are changed first, so that each reset can be seen to leave the
    // other groups alone.
    customization().setDensity(MenubarDensity::spacious);
    customization().setMenubarClick(MenubarClickBehavior::mainWindow);
    customization().setAccentPreset(AccentPreset::orange);
    customization().setShowPerCore(false);
    customization().setShowProcesses(false);
    customization().setCpuGreenMax(10);
    customization().setTempOrangeMax(99);

    // Covers the accent and the show switches. Density, click behaviour and limits keep their
    // changed values.
    customization().resetAppearanceSettings();
    EXPECT_EQ(customization().accentPreset(), AccentPreset::cyan);
    EXPECT_TRUE(customization().showPerCore());
    EXPECT_TRUE(customization().showProcesses());
    EXPECT_EQ(customization().density(), MenubarDensity::spacious);
    EXPECT_EQ(customization().menubarClick(), MenubarClickBehavior::mainWindow);
    EXPECT_EQ(customization().cpuGreenMax(), 10);

    customization().resetColorThresholds();
    EXPECT_EQ(customization().cpuGreenMax(), 40);
    EXPECT_EQ(customization().tempOrangeMax(), 80);
    // These two limits were not changed above, yet the defaults must hold 70 and 60 after the
    // reset.
    EXPECT_EQ(defaults().doubleValue("kelvas.ui.cpuOrangeMax"), 70);
    EXPECT_EQ(defaults().doubleValue("kelvas.ui.tempGreenMax"), 60);
    EXPECT_EQ(customization().density(), MenubarDensity::spacious);

    menuBarPosts = 0;
    MenuBarConfig::setLayout(MenuBarLayout::minimal);
    MenuBarConfig::setSlots({MenuBarSlot::btc});
    // The layout and slot setters post as well, so the count starts again just before the reset.
    menuBarPosts = 0;
    customization().resetMenubarSettings();
    EXPECT_EQ(customization().density(), MenubarDensity::comfortable);
    EXPECT_EQ(customization().menuBarLayout(), MenuBarLayout::inline_);
    EXPECT_EQ(customization().menuBarSlots(),
              QList<MenuBarSlot>({MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::battery}));
    EXPECT_EQ(menuBarPosts, 3);  // the density, then the menu-bar reset's two

    // The store keeps no layout of its own here: setting it through the store shows up in
    // MenuBarConfig.
    customization().setMenuBarLayout(MenuBarLayout::combined);
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::combined);
}

TEST(UICustomizationChoices, SeparatorsAndAccentColours) {
    // Compared as UTF-8 bytes: C2 B7 is the middle dot, U+00B7. It has one space on each side when
    // comfortable, two when spacious, and compact uses a single space without a dot.
    EXPECT_EQ(separator(MenubarDensity::compact).toUtf8(), " ");
    EXPECT_EQ(separator(MenubarDensity::comfortable).toUtf8(), " \xC2\xB7 ");
    EXPECT_EQ(separator(MenubarDensity::spacious).toUtf8(), "  \xC2\xB7  ");

    // Cyan is the one accent of its own: a cyan that stands out on the dark panels.
    const QColor cyan = color(AccentPreset::cyan);
    // Allows hues from 180 to 200, so the exact shade can be tuned without touching the test.
    EXPECT_NEAR(cyan.hslHue(), 190, 10);
    EXPECT_GE(cyan.hslSaturationF(), 0.8f);
    EXPECT_GE(test::contrastRatio(cyan, ThemePalette::surface(AppAppearanceMode::dark)), 3.0);
    EXPECT_EQ(color(AccentPreset::green), ThemePalette::green());
    EXPECT_EQ(color(AccentPreset::orange), ThemePalette::orange());
    EXPECT_EQ(color(AccentPreset::purple), ThemePalette::purple());
    EXPECT_EQ(color(AccentPreset::pink), ThemePalette::pink());
    EXPECT_EQ(color(AccentPreset::blue), ThemePalette::blue());

    // Density and accent titles are texts of the tables, the click behaviour's are not.
    auto& display = DisplayPreferencesStore::shared();
    // German is active for the next checks, so a click title that went through the tables would
    // not come out in English.
    display.setLanguage(AppLanguage::german);
    EXPECT_EQ(DisplayPreferencesStore::localized(titleKey(MenubarDensity::compact)), "Kompakt");
    EXPECT_EQ(titleKey(AccentPreset::cyan), "accent.cyan");
    EXPECT_EQ(title(MenubarClickBehavior::popover), "Open popover");
    EXPECT_EQ(title(MenubarClickBehavior::mainWindow), "Open main window");
    // This test has no fixture to restore the language. It switches back to English itself,
    // because the display store is shared.
    display.setLanguage(AppLanguage::english);
    EXPECT_EQ(DisplayPreferencesStore::localized(titleKey(MenubarDensity::compact)), "Compact");
}

using UICustomizationAcrossRestart = test::AcrossRestart;

TEST_F(UICustomizationAcrossRestart, KeepsEveryChoice) {
    // True in the second process, where the values come from what the first one stored.
    if (test::isSecondRun()) {
        EXPECT_EQ(customization().density(), MenubarDensity::spacious);
        EXPECT_EQ(customization().accentPreset(), AccentPreset::blue);
        EXPECT_EQ(customization().menubarClick(), MenubarClickBehavior::mainWindow);
        EXPECT_FALSE(customization().showPerCore());
        EXPECT_FALSE(customization().showFans());
        // Showing processes was not changed in the first run, and neither were the orange limits:
        // they must load as true, 70 and 80 beside the changed values.
        EXPECT_TRUE(customization().showProcesses());
        EXPECT_EQ(customization().cpuGreenMax(), 12.5);
        EXPECT_EQ(customization().cpuOrangeMax(), 70);
        // 150 and, below, -4 lie outside 0 to 100 and are still loaded unchanged.
        EXPECT_EQ(customization().cpuRedMin(), 150);
        EXPECT_EQ(customization().tempGreenMax(), -4);
        EXPECT_EQ(customization().tempOrangeMax(), 80);
        // Without this return the second process would go on to set values and start yet another
        // run.
        return;
    }
    customization().setDensity(MenubarDensity::spacious);
    customization().setAccentPreset(AccentPreset::blue);
    customization().setMenubarClick(MenubarClickBehavior::mainWindow);
    customization().setShowPerCore(false);
    customization().setShowFans(false);
    customization().setCpuGreenMax(12.5);
    customization().setCpuRedMin(150);
    customization().setTempGreenMax(-4);
    EXPECT_EQ(test::runSecondRun(), 0);
}

TEST_F(UICustomizationAcrossRestart, UnreadableValuesLoadAsDefaults) {
    const bool secondRun = test::isSecondRun();
    auto& defaults = platform::UserDefaults::shared();
    if (secondRun) {
        // "Compact" differs from the stored form only in its capital, and that is enough to fall
        // back to the default.
        EXPECT_EQ(customization().density(), MenubarDensity::comfortable);
        EXPECT_EQ(customization().accentPreset(), AccentPreset::cyan);
        EXPECT_EQ(customization().menubarClick(), MenubarClickBehavior::popover);
        // The text "false" and the integer 0 do not count as switch values, so both switches stay
        // on. Only the real boolean for the processes is taken.
        EXPECT_TRUE(customization().showPerCore());
        EXPECT_TRUE(customization().showFans());
        EXPECT_FALSE(customization().showProcesses());
        // The text "50" is refused, the integer 55 is accepted as a limit, and the boolean true is
        // not read as 1, so the red limit stays at 90.
        EXPECT_EQ(customization().cpuGreenMax(), 40);
        EXPECT_EQ(customization().cpuOrangeMax(), 55);
        EXPECT_EQ(customization().cpuRedMin(), 90);
        return;
    }
    // Written straight to the defaults, since the store's typed setters could not produce such
    // values.
    defaults.setString("kelvas.ui.density", "Compact");
    defaults.setString("kelvas.ui.accent", "red");
    defaults.setString("kelvas.ui.menubarClick", "window");
    defaults.setString("kelvas.ui.showPerCore", "false");
    defaults.setInteger("kelvas.ui.showFans", 0);
    defaults.setBool("kelvas.ui.showProcesses", false);
    defaults.setString("kelvas.ui.cpuGreenMax", "50");
    defaults.setInteger("kelvas.ui.cpuOrangeMax", 55);
    defaults.setBool("kelvas.ui.cpuRedMin", true);
    EXPECT_EQ(test::runSecondRun(), 0);
}

}  // namespace
}  // namespace vantle
