/*
 * Checks how the settings view picks its page: which sections exist, which chips are offered and
 * which page belongs to the selected one. The tests steer a view through the shared stores,
 * through clicks on its chips and through posted requests, then read its section, page and chips
 * straight afterwards. They rely on the view reacting within the call that makes the change.
 * Developer Mode and the language are shared by the whole process, so the fixture resets both
 * around each of its tests.
 */
#include "settings_ui/settings_view.h"

#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings_ui/settings_alerts_section.h"
#include "settings_ui/settings_appearance_section.h"
#include "settings_ui/settings_chip.h"
#include "settings_ui/settings_developer_section.h"
#include "settings_ui/settings_general_section.h"
#include "settings_ui/settings_section.h"
#include "ui_kit/ui_metrics.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using S = SettingsSection;

// Compares each section with a fixed row, so a renamed key, title or symbol shows up here. The
// order of the chips is checked by the lists at the end, not by the table.
TEST(SettingsSectionTest, TitlesAndSymbolsInChipOrder) {
    struct Row {
        S section;
        const char* key;
        const char* title;
        const char* symbol;
    };
    const Row rows[] = {{S::appearance, "settings.appearance", "Appearance", "paintbrush"},
                        {S::menubar, "settings.menubar", "Menubar", "menubar.rectangle"},
                        {S::monitor, "settings.monitor", "Monitor", "gauge"},
                        {S::alerts, "settings.alerts", "Alerts", "bell.badge"},
                        {S::general, "settings.general", "General", "gearshape"},
                        {S::developer, "settings.developer", "Developer", "hammer"}};
    // Titles follow the current language, and the table holds the English ones.
    DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(titleKey(row.section), row.key);
        EXPECT_EQ(localizedTitle(row.section), row.title);
        EXPECT_EQ(symbolName(row.section), row.symbol);
    }
    EXPECT_FALSE(settingsSectionFromRawValue("settings")) << "the title key is no raw value";
    // Without Developer Mode there are five sections; with it a sixth comes last.
    EXPECT_EQ(visibleSettingsSections(false), (QList<S>{S::appearance, S::menubar, S::monitor, S::alerts, S::general}));
    EXPECT_EQ(visibleSettingsSections(true).last(), S::developer);
    EXPECT_EQ(visibleSettingsSections(true).size(), 6);
}

class SettingsViewTest : public test::ViewTest {
protected:
    // Sets the stores after the base class's own set-up and before a test creates its view, so
    // that a view starts with five chips and English labels.
    void SetUp() override {
        test::ViewTest::SetUp();
        DeveloperModeStore::shared().setIsEnabled(false);
        DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
    }
    void TearDown() override {
        DeveloperModeStore::shared().setIsEnabled(false);
        DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
        test::ViewTest::TearDown();
    }
    // Posts the request that opens the Settings tab on a section. The section is a QVariant so
    // that a test can also send something that is not a string.
    static void request(const QVariant& section) {
        platform::NotificationCenter::shared().post(
            kOpenMainWindow, nullptr,
            {{kOpenMainWindowTabKey, "Settings"}, {kOpenMainWindowSettingsSectionKey, section}});
    }
};

TEST_F(SettingsViewTest, DeveloperModeAddsTheDeveloperChipAndBadgeAndLeavingItShowsGeneral) {
    SettingsView view;
    view.resize(640, 600);
    EXPECT_EQ(view.section(), S::appearance);
    // qobject_cast gives null for another class, so this checks which page was built and not just
    // which section is recorded.
    EXPECT_NE(qobject_cast<SettingsAppearanceSection*>(view.page()), nullptr);
    EXPECT_EQ(view.chipSections().size(), 5);
    EXPECT_FALSE(view.showsDevBadge());

    DeveloperModeStore::shared().setIsEnabled(true);
    EXPECT_EQ(view.chipSections().last(), S::developer);
    EXPECT_TRUE(view.showsDevBadge());
    EXPECT_EQ(view.section(), S::appearance) << "switching it on keeps the selection";

    QTest::mouseClick(view.chip(S::developer), Qt::LeftButton);
    EXPECT_EQ(view.section(), S::developer);
    EXPECT_NE(qobject_cast<SettingsDeveloperSection*>(view.page()), nullptr);
    EXPECT_TRUE(view.chip(S::developer)->isSelected());

    // The page on display has just lost its section, so the view must move on, and it moves to
    // General, not back to the initial Appearance.
    DeveloperModeStore::shared().setIsEnabled(false);
    EXPECT_EQ(view.section(), S::general);
    EXPECT_NE(qobject_cast<SettingsGeneralSection*>(view.page()), nullptr);
    EXPECT_TRUE(view.chip(S::general)->isSelected());
    EXPECT_EQ(view.chip(S::developer), nullptr);
    EXPECT_FALSE(view.showsDevBadge());

    // The counterpart: when another page is selected, leaving Developer Mode must not change it.
    DeveloperModeStore::shared().setIsEnabled(true);
    view.setSection(S::monitor);
    DeveloperModeStore::shared().setIsEnabled(false);
    EXPECT_EQ(view.section(), S::monitor);
}

TEST_F(SettingsViewTest, OpensOnTheRequestedPageAndHearsRequestsWhileItExists) {
    {
        // The page a request named before the view existed.
        SettingsView view(QString("alerts"));
        EXPECT_EQ(view.section(), S::alerts);
        EXPECT_NE(qobject_cast<SettingsAlertsSection*>(view.page()), nullptr);
        EXPECT_TRUE(view.chip(S::alerts)->isSelected());

        request("monitor");
        EXPECT_EQ(view.section(), S::monitor);
        // Names must match exactly, including case. Unknown, empty and non-string values leave the
        // page alone; Monitor is neither the initial page nor the fallback, so an unwanted reset
        // would be noticed.
        for (const QVariant& ignored :
             {QVariant("Alerts"), QVariant("ALERTS"), QVariant("nothing"), QVariant(""), QVariant(3)}) {
            request(ignored);
            EXPECT_EQ(view.section(), S::monitor) << ignored.toString().toStdString();
        }
        // A request without a section names only the tab, and the page stays.
        platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{kOpenMainWindowTabKey, "Settings"}});
        EXPECT_EQ(view.section(), S::monitor);
        // The Developer page asked for while Developer Mode is off shows General.
        request("developer");
        EXPECT_EQ(view.section(), S::general);
        EXPECT_TRUE(view.chip(S::general)->isSelected());
    }
    // A new view starts on Appearance whatever was shown before, and on it
    // for a request that names no page.
    EXPECT_EQ(SettingsView().section(), S::appearance);
    // A name that is not recognised leaves an existing view on its page, but a new view has none
    // to keep and starts on Appearance.
    EXPECT_EQ(SettingsView(QString("Alerts")).section(), S::appearance);
    // The Developer page asked for while Developer Mode is off shows General.
    EXPECT_EQ(SettingsView(QString("developer")).section(), S::general);
}

TEST_F(SettingsViewTest, TheChipsStandInLineWithTheTitleAndTheDivider) {
    SettingsView view;
    view.resize(640, 600);
    view.show();
    // The positions below are settled only once the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int pad = int(UIMetrics::of(&view).hPad);
    ASSERT_GT(pad, 9) << "Qt's own margin would pass unnoticed";
    const SettingsChip* first = view.chip(S::appearance);
    // Maps the chip's own corner into the view, so margins of the widgets in between are counted
    // too.
    EXPECT_EQ(first->mapTo(&view, QPoint(0, 0)).x(), pad);
    // No room above or below the chips: the strip is as high as they are.
    EXPECT_EQ(first->y(), 0);
    EXPECT_EQ(first->parentWidget()->height(), first->height());
}

TEST_F(SettingsViewTest, TheLanguageRelabelsTitleSubtitleAndChipsAtOnce) {
    SettingsView view;
    EXPECT_EQ(view.title(), "Settings");
    EXPECT_EQ(view.subtitle(), "Monitor layout, menubar, alerts, and startup options.");
    // Moves away from the initial page, so that a view falling back to Appearance on a language
    // change would be caught.
    view.setSection(S::alerts);
    DisplayPreferencesStore::shared().setLanguage(AppLanguage::german);
    EXPECT_EQ(view.title(), DisplayPreferencesStore::localized("settings.title"));
    // The check above would also pass if the lookup still gave the English text; this one rules
    // that out.
    EXPECT_NE(view.title(), "Settings");
    EXPECT_EQ(view.chip(S::alerts)->text(), DisplayPreferencesStore::localized("settings.alerts"));
    EXPECT_EQ(view.section(), S::alerts) << "the page stays, rebuilt in the new language";
    EXPECT_NE(qobject_cast<SettingsAlertsSection*>(view.page()), nullptr);
}

}  // namespace
}  // namespace vantle
