// Settings changed through the pages come back in a new process.
#include "advisor/advisor_thresholds.h"
#include "advisor/system_advisor_model.h"
#include "battery/low_battery_automation.h"
#include "lab/compile_farm_detector.h"
#include "platform/autostart_entry.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/menu_bar_preset.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_font_catalog.h"
#include "settings_ui/font_choice_row.h"
#include "settings_ui/font_family_picker_view.h"
#include "ui_kit/segmented_picker.h"
#include "settings_ui/settings_alerts_section.h"
#include "settings_ui/settings_appearance_section.h"
#include "settings_ui/settings_developer_section.h"
#include "settings_ui/settings_general_section.h"
#include "settings_ui/settings_menubar_section.h"
#include "settings_ui/settings_monitor_section.h"
#include "settings_ui/settings_slider_row.h"
#include "settings/whisper_sensitivity.h"
#include "ui_kit/settings_switch.h"

#include "support/second_run.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

// Clicks the centre of one segment. The page under test is not shown, so the picker is first given
// its hinted size, which leaves the segment rectangles a real area to be worked out in. ASSERT_NE
// returns from this helper only: after a null picker the calling row goes on, and its read-back
// check fails as well.
void press(SegmentedPicker* picker, int index) {
    ASSERT_NE(picker, nullptr);
    picker->resize(picker->sizeHint());
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
}

// QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so the
// signal is sent by hand. The index is set first, so that a slot reading the current entry finds
// the new one.
void choose(QComboBox* menu, int index) {
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

// Flips a switch or presses a button. A click toggles a switch instead of setting it to a given
// state, so a row using it relies on the setting starting at the opposite of its expected value.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Moves the slider as a program would, which still emits valueChanged. QSlider clamps to its
// range, so a row's value has to lie within it, or the bound is stored and the comparison fails.
void drag(SettingsSliderRow* row, int value) { row->slider()->setValue(value); }

// Finds the row of a font by its id, or gives null, which the callers assert against before
// clicking. The row is resized here because the clicks are aimed by its geometry: one at half its
// height, one at its star.
FontChoiceRow* fontRow(FontFamilyPickerView* picker, const QString& id) {
    for (FontChoiceRow* row : picker->rows()) {
        if (row->choice().id != id) continue;
        row->resize(340, row->sizeHint().height());
        return row;
    }
    return nullptr;
}

// These overloads turn settings of different types into text, so that one Control type can hold
// them all and a failure prints readable values.
QString shown(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
// Prints up to six significant digits without trailing zeros, so 70.0 becomes "70". An int would
// fit the bool and the double overload equally well and not compile, which is why callers write
// double(value).
QString shown(double value) { return QString::number(value); }

// Keeps the order of the slots, so a comparison notices a moved slot as well as a missing one. An
// empty list gives an empty string.
QString shown(const QList<MenuBarSlot>& slots) {
    QStringList names;
    for (MenuBarSlot slot : slots) names << rawValue(slot);
    return names.join(',');
}

// Const references: through them a row can read a setting but not call a setter, which leaves the
// change to the page's control.
const DisplayPreferencesStore& display() { return DisplayPreferencesStore::shared(); }
const UICustomizationStore& ui() { return UICustomizationStore::shared(); }
const DeveloperModeStore& dev() { return DeveloperModeStore::shared(); }

// One control of a page: how the first run changes it there, and how either
// run reads the setting back from its store or key.
template <typename Page>
struct Control {
    // Used in failure messages only, to tell which row went wrong.
    QString name;
    // Called in the first run only, since the second builds no page.
    std::function<void(Page&)> change;
    // Called before and after the change in the first run and once in the second, so it has to
    // fetch the current value at each call and not hold on to an earlier one.
    std::function<QString()> read;
    // Worked out separately in both processes, because the rows are built before the run is known.
    // It must therefore not depend on the current settings, or the two runs would expect different
    // things.
    QString expected;
};

// The first run changes every control on one page and sees each setting move
// to its row's value; the second run, a new process, must read them all back.
template <typename Page, typename... PageArguments>
void changeThenRestart(const QList<Control<Page>>& controls, PageArguments&... arguments) {
    // GoogleTest prints std::string as plain text, which keeps the failure messages legible.
    const auto readBack = [](const Control<Page>& control) { return control.read().toStdString(); };
    // The same test body runs in both processes and parts here. Without a page, the values can
    // only come from what the first run left behind.
    if (test::isSecondRun()) {
        for (const Control<Page>& control : controls)
            EXPECT_EQ(readBack(control), control.expected.toStdString()) << qPrintable(control.name);
        return;
    }
    {
        // The page lives in this block only, so it is destroyed before the second process starts
        // and reads.
        Page page(arguments...);
        // All rows share one page and run in list order, so a row may build on what the rows
        // before it changed.
        for (const Control<Page>& control : controls) {
            // Without this check a control that does nothing would pass whenever its setting
            // already had the expected value. A row expecting "on" must read "off" here.
            EXPECT_NE(readBack(control), control.expected.toStdString())
                << qPrintable(control.name) << ": so already before its control was used";
            // A failed ASSERT inside a row's lambda leaves that lambda only; the check below and
            // the remaining rows still run.
            control.change(page);
            EXPECT_EQ(readBack(control), control.expected.toStdString())
                << qPrintable(control.name) << ": not set by its control";
        }
    }
    // Started after the first run's own checks, whether or not they passed. Any result but zero
    // fails the test here.
    EXPECT_EQ(test::runSecondRun(), 0);
}

class SettingsAcrossRestart : public test::AcrossRestart {
protected:
    // Cleans up on both sides of the base class's TearDown, and in the first run only: the second
    // process leaves the shared state to the one that started it, whose test body has checked its
    // result by now.
    void TearDown() override {
        if (!test::isSecondRun()) {
            // The shared advisor outlives the test; a later first run must move its sliders again.
            SystemAdvisorModel::shared().setThresholds({});
            SystemAdvisorModel::shared().stopMonitoring();
            // The General page's launch switch expects to find no entry. One left behind would
            // already read "on" before the click, and the click would then take it away.
            // QFile::remove merely returns false if there is no file.
            QFile::remove(platform::AutostartEntry::filePath());
        }
        AcrossRestart::TearDown();
        if (!test::isSecondRun()) {
            // What the logging switches wrote would otherwise stand in another test's log.
            DeveloperModeStore::shared().clearLogs();
            DeveloperModeStore::shared().flushLog();
        }
    }
};

// The rows act on one page and read from two stores and a key. The three section switches at the
// end expect "off", so those sections have to be shown at the start.
TEST_F(SettingsAcrossRestart, WhatTheAppearancePageSetsComesBack) {
    using Page = SettingsAppearanceSection;
    // Two different catalogue entries, so that choosing a font and starring one cannot be mistaken
    // for each other. The catalogue needs at least 21 entries for these positions.
    const QString font = UIFontCatalog::allChoices().at(10).id;
    const QString favourite = UIFontCatalog::allChoices().at(20).id;
    // With the default font the row would already read as expected before its click. Stopping here
    // names that cause directly.
    ASSERT_NE(font, UIFontCatalog::defaultID);
    // Page has to be named, since the compiler cannot deduce it from a braced list.
    changeThenRestart<Page>({
        {"display mode",
         [](Page& page) {
             // The position is looked up in the list of modes instead of written as a number,
             // which relies on the menu showing them in that same order. The other pickers filled
             // from such a list are handled alike.
             choose(page.modePicker(), int(allAppAppearanceModes().indexOf(AppAppearanceMode::miniLED)));
         },
         [] { return rawValue(display().appearanceMode()); }, rawValue(AppAppearanceMode::miniLED)},
        {"font size",
         [](Page& page) { press(page.fontSizePicker(), int(allFontSizePresets().indexOf(FontSizePreset::xlarge))); },
         [] { return rawValue(display().fontSize()); }, rawValue(FontSizePreset::xlarge)},
        {"font",
         [&](Page& page) {
             // The ids are captured by reference, which holds because changeThenRestart calls the
             // lambdas before it returns.
             FontChoiceRow* row = fontRow(page.fontPicker(), font);
             ASSERT_NE(row, nullptr);
             // Aims 20 pixels from the left edge, at half height, to choose the font; the
             // favourite below is set through the star's own rectangle.
             QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
         },
         [] { return display().fontFamilyID(); }, font},
        {"favourite fonts",
         [&](Page& page) {
             FontChoiceRow* row = fontRow(page.fontPicker(), favourite);
             ASSERT_NE(row, nullptr);
             // The favourites must then read as exactly this one id. That also shows that the list
             // was empty of others and that choosing the font above did not star it.
             QTest::mouseClick(row, Qt::LeftButton, {}, row->starRect().center().toPoint());
         },
         [] { return display().favoriteFontIDs().join(','); }, favourite},
        {"accent", [](Page& page) { press(page.accentPicker(), int(allAccentPresets().indexOf(AccentPreset::green))); },
         [] { return rawValue(ui().accentPreset()); }, rawValue(AccentPreset::green)},
        {"language",
         [](Page& page) { choose(page.languagePicker(), int(allAppLanguages().indexOf(AppLanguage::spanish))); },
         [] { return appLanguageRawValue(display().language()); }, appLanguageRawValue(AppLanguage::spanish)},
        {"Monitor tab style",
         [](Page& page) { choose(page.stylePicker(), int(allMonitorUIStyles().indexOf(MonitorUIStyle::modern))); },
         [] { return SettingsKeys::uiStyle.storedText(); }, rawValue(MonitorUIStyle::modern)},
        {"per-core section", [](Page& page) { click(page.perCoreSwitch()); }, [] { return shown(ui().showPerCore()); },
         shown(false)},
        {"fans section", [](Page& page) { click(page.fansSwitch()); }, [] { return shown(ui().showFans()); },
         shown(false)},
        {"processes section", [](Page& page) { click(page.processesSwitch()); },
         [] { return shown(ui().showProcesses()); }, shown(false)},
    });
}

// The first three rows depend on their order: the slot order expected by the third includes the
// slot added by the first and lacks the one removed by the second.
TEST_F(SettingsAcrossRestart, WhatTheMenubarPageSetsComesBack) {
    using Page = SettingsMenubarSection;
    // A slot's switch rebuilds the slot rows on the next turn of the event loop.
    const auto slotRowsSettled = [] { QCoreApplication::processEvents(); };
    changeThenRestart<Page>({
        {"slot switched on",
         [&](Page& page) {
             // Pending events are handled before the switch is looked up, so that the click goes
             // to a row of the current set and not to one about to be replaced.
             slotRowsSettled();
             click(page.slotSwitch(MenuBarSlot::ram));
         },
         [] { return shown(MenuBarConfig::isEnabled(MenuBarSlot::ram)); }, shown(true)},
        {"slot switched off",
         [&](Page& page) {
             slotRowsSettled();
             click(page.slotSwitch(MenuBarSlot::battery));
         },
         [] { return shown(MenuBarConfig::isEnabled(MenuBarSlot::battery)); }, shown(false)},
        {"slot order",
         [&](Page& page) {
             slotRowsSettled();
             // After the two rows above, the slots stand as cpu, temp, ram. Moving temp by -1 puts
             // it one place earlier and gives temp, cpu, ram.
             click(page.moveButton(MenuBarSlot::temp, -1));
         },
         [] { return shown(MenuBarConfig::slots()); },
         shown(QList<MenuBarSlot>{MenuBarSlot::temp, MenuBarSlot::cpu, MenuBarSlot::ram})},
        // Combined, inline, minimal.
        {"layout", [](Page& page) { choose(page.layoutPicker(), 2); }, [] { return rawValue(MenuBarConfig::layout()); },
         rawValue(MenuBarLayout::minimal)},
        {"density",
         [](Page& page) { press(page.densityPicker(), int(allMenubarDensities().indexOf(MenubarDensity::compact))); },
         [] { return rawValue(ui().density()); }, rawValue(MenubarDensity::compact)},
        {"left-click action",
         [](Page& page) {
             press(page.clickPicker(), int(allMenubarClickBehaviors().indexOf(MenubarClickBehavior::mainWindow)));
         },
         [] { return rawValue(ui().menubarClick()); }, rawValue(MenubarClickBehavior::mainWindow)},
        {"whisper mode", [](Page& page) { click(page.whisperSwitch()); },
         [] { return shown(SettingsKeys::whisperMode.value()); }, shown(true)},
        // Chill, normal, paranoid.
        {"whisper sensitivity", [](Page& page) { press(page.sensitivityPicker(), 2); },
         [] { return SettingsKeys::whisperSensitivity.storedText(); }, rawValue(WhisperSensitivity::paranoid)},
    });
}

// A preset replaces the slots and the layout that the page's other controls
// set, so it comes back in a test of its own, with the restore it offers.
TEST_F(SettingsAcrossRestart, AMenubarPresetComesBackWithItsRestore) {
    using Page = SettingsMenubarSection;
    // Joins preset, slots, layout and the presence of a restore into one string, so that a single
    // press is checked for its whole effect. The check before the press passes as soon as one of
    // the four parts differs.
    const auto configuration = [] {
        // No preset has been applied at first, which reads as "none".
        const std::optional<MenuBarPreset> preset = MenuBarConfig::lastPreset();
        return QStringList{preset ? rawValue(*preset) : QStringLiteral("none"), shown(MenuBarConfig::slots()),
                           rawValue(MenuBarConfig::layout()), shown(MenuBarConfig::hasPreviousSlots())}
            .join(" / ");
    };
    // The expected slots and layout are taken from the preset's own definition. The test thus
    // checks that they are applied and kept, and a changed preset needs no change here.
    const MenuBarPreset desktop = MenuBarPreset::desktop;
    changeThenRestart<Page>({
        // Laptop, desktop, minimal.
        {"preset", [](Page& page) { press(page.presetPicker(), 1); }, configuration,
         QStringList{rawValue(desktop), shown(presetSlots(desktop)), rawValue(presetLayout(desktop)), shown(true)}.join(
             " / ")},
    });
}

TEST_F(SettingsAcrossRestart, WhatTheAlertsPageSetsComesBack) {
    using Page = SettingsAlertsSection;
    // Builds the row for one advisor slider. For "temperature warning", slider 0 is dragged to 70
    // and tempWarning, a double, is read back as "70". The lambdas copy their captures, because
    // the row outlives this call.
    const auto threshold = [](const char* name, int row, double AdvisorThresholds::*field, int value) {
        return Control<Page>{name, [=](Page& page) { drag(page.thresholdRows().at(row), value); },
                             [=] { return shown(SystemAdvisorModel::shared().thresholds().*field); },
                             shown(double(value))};
    };
    // Takes the page's getter and the advisor's field as member pointers. The expected "off" means
    // that both alert switches must start on.
    const auto alertSwitch = [](const char* name, SettingsSwitch* (Page::*toggle)() const,
                                bool AdvisorThresholds::*field) {
        return Control<Page>{name, [=](Page& page) { click((page.*toggle)()); },
                             [=] { return shown(SystemAdvisorModel::shared().thresholds().*field); }, shown(false)};
    };
    // Like threshold, but for the second group of sliders, whose limits are read through getters
    // of the customization store.
    const auto colourLimit = [](const char* name, int row, double (UICustomizationStore::*limit)() const, int value) {
        return Control<Page>{name, [=](Page& page) { drag(page.colorRows().at(row), value); },
                             [=] { return shown((UICustomizationStore::shared().*limit)()); }, shown(double(value))};
    };
    using S = UICustomizationStore;
    // The page gets the same shared model that the rows read from; in the second process that
    // model is created anew. The values keep their natural order: warning 70 below critical 100,
    // and CPU colours at 30, 60 and 95.
    changeThenRestart<Page>(
        {
            threshold("temperature warning", 0, &AdvisorThresholds::tempWarning, 70),
            threshold("critical temperature", 1, &AdvisorThresholds::tempCritical, 100),
            threshold("CPU warning", 2, &AdvisorThresholds::cpuWarning, 60),
            threshold("memory warning", 3, &AdvisorThresholds::ramWarning, 75),
            threshold("GPU warning", 4, &AdvisorThresholds::gpuWarning, 70),
            threshold("low battery", 5, &AdvisorThresholds::batteryLow, 30),
            alertSwitch("proactive alerts", &Page::proactiveSwitch, &AdvisorThresholds::proactiveEnabled),
            alertSwitch("critical heat banners", &Page::bannersSwitch, &AdvisorThresholds::criticalTempBannersEnabled),
            colourLimit("CPU green below", 0, &S::cpuGreenMax, 30),
            colourLimit("CPU orange below", 1, &S::cpuOrangeMax, 60),
            colourLimit("CPU red from", 2, &S::cpuRedMin, 95),
            colourLimit("temperature green below", 3, &S::tempGreenMax, 50),
            colourLimit("temperature orange below", 4, &S::tempOrangeMax, 90),
        },
        SystemAdvisorModel::shared());
}

TEST_F(SettingsAcrossRestart, WhatTheMonitorPageSetsComesBack) {
    using Page = SettingsMonitorSection;
    // Each switch turns its setting away from the default.
    const auto toolSwitch = [](const char* name, SettingsSwitch* (Page::*toggle)() const,
                               const Setting<bool>& setting) {
        return Control<Page>{name, [=](Page& page) { click((page.*toggle)()); }, [=] { return shown(setting.value()); },
                             shown(!setting.defaultValue())};
    };
    QList<Control<Page>> controls{
        toolSwitch("stress tool", &Page::stressSwitch, SettingsKeys::showStressUI),
        toolSwitch("benchmark", &Page::benchmarkSwitch, SettingsKeys::showBenchmarkUI),
        toolSwitch("network tools", &Page::networkSwitch, SettingsKeys::showNetworkUI),
        toolSwitch("solo mode", &Page::soloSwitch, SettingsKeys::soloMode),
        toolSwitch("weather", &Page::weatherSwitch, SettingsKeys::showWeather),
    };
    // One row for each listed panel, so a panel added to that list is covered without a change
    // here. It has to be visible by default and have a switch on the page.
    for (const MonitorPanel panel : SettingsMonitorSection::listedPanels()) {
        // The panel is captured by value, since the row is used after the loop has ended.
        controls.append({"panel " + rawValue(panel), [=](Page& page) { click(page.panelSwitch(panel)); },
                         [=] { return shown(isPanelVisible(panel)); }, shown(false)});
    }
    // Here the list has a declared type, so Page is deduced from it.
    changeThenRestart(controls);
}

// Most of the page's switches are expected to end "off" and so must start on: compile-farm mode
// and the four low-battery ones. Launch at login, logging and Developer Mode go the other way.
TEST_F(SettingsAcrossRestart, WhatTheGeneralPageSetsComesBack) {
    using Page = SettingsGeneralSection;
    QList<Control<Page>> controls{
        {"launch at login", [](Page& page) { click(page.launchAtLoginSwitch()); },
         [] { return shown(platform::AutostartEntry::isRegistered()); }, shown(true)},
        {"logging", [](Page& page) { click(page.loggingSwitch()); }, [] { return shown(dev().verboseLogging()); },
         shown(true)},
        // Aggressive, balanced.
        {"idle profile", [](Page& page) { press(page.idleProfilePicker(), 1); },
         [] { return idle_profile::rawValue(SettingsGeneralSection::readIdleProfile()); },
         idle_profile::rawValue(IdleProfile::balanced)},
        {"compile-farm mode", [](Page& page) { click(page.compileFarmSwitch()); },
         [] { return shown(CompileFarmDetector::isModeOn()); }, shown(false)},
        {"Developer Mode", [](Page& page) { click(page.developerModeSwitch()); },
         [] { return shown(dev().isEnabled()); }, shown(true)},
    };
    // The order must match that of the page's low-battery switches, since one index picks both the
    // getter and the switch.
    const std::pair<const char*, bool (LowBatteryAutomation::*)() const> lowBattery[] = {
        {"low-battery automation", &LowBatteryAutomation::automationEnabled},
        {"low-battery banner", &LowBatteryAutomation::notifyEnabled},
        {"low-battery dimming", &LowBatteryAutomation::dimEnabled},
        {"low-battery stress mute", &LowBatteryAutomation::muteStressEnabled},
    };
    for (int index = 0; index < 4; ++index) {
        const auto get = lowBattery[index].second;
        // value() gives a null pointer for an index past the end, which click reports as a
        // failure, whereas at() would be out of bounds.
        controls.append({lowBattery[index].first, [=](Page& page) { click(page.lowBatterySwitches().value(index)); },
                         [=] { return shown((LowBatteryAutomation::shared().*get)()); }, shown(false)});
    }
    changeThenRestart(controls);
}

// The logging switch here and the one on the General page change the same setting, so both pages
// have a row for it.
TEST_F(SettingsAcrossRestart, WhatTheDeveloperPageSetsComesBack) {
    using Page = SettingsDeveloperSection;
    changeThenRestart<Page>({
        {"high sample rate", [](Page& page) { click(page.highSampleSwitch()); },
         [] { return shown(dev().forceHighSampleRate()); }, shown(true)},
        {"logging", [](Page& page) { click(page.loggingSwitch()); }, [] { return shown(dev().verboseLogging()); },
         shown(true)},
        {"raw sensors", [](Page& page) { click(page.rawSensorsSwitch()); },
         [] { return shown(dev().showRawSensors()); }, shown(true)},
        {"imported UI configuration",
         [](Page& page) {
             // The text has to be in the editor before the button is pressed, since the press
             // imports what stands there. Density is the only key given and is read back from the
             // store that the Menubar page's picker also changes.
             page.importEditor()->setPlainText(QStringLiteral(R"({"density": "spacious"})"));
             click(page.button(QStringLiteral("dev.import")));
         },
         [] { return rawValue(UICustomizationStore::shared().density()); }, rawValue(MenubarDensity::spacious)},
    });
}

}  // namespace
}  // namespace vantle
