/*
 * Drives the appearance page and the font picker with simulated menu choices and mouse clicks,
 * then checks the shared stores, the saved defaults and the controls. Data is followed both ways:
 * a click must reach a store or key, and a change made in a store or key must come back to the
 * controls. The stores are shared singletons, so the fixture puts known values in place before
 * each test and resets some afterwards. Clicks on font rows are followed by a turn of the event
 * loop before the list is read again.
 */
#include "settings_ui/settings_appearance_section.h"

#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_font_catalog.h"
#include "settings_ui/font_choice_row.h"
#include "settings_ui/font_category_chip.h"
#include "settings_ui/font_family_picker_view.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/settings_switch.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The base SetUp runs first and the base TearDown last, so the shared store is touched only while
// the base fixture is set up.
class AppearancePageTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        clearFavourites();
        display().setLanguage(AppLanguage::english);
        display().setFontFamily(UIFontCatalog::defaultID);
    }
    void TearDown() override {
        clearFavourites();
        display().setLanguage(AppLanguage::english);
        // The picker test leaves the size at large, which could change the size hints that other
        // tests resize their widgets to.
        display().setFontSize(FontSizePreset::medium);
        test::ViewTest::TearDown();
    }
    static DisplayPreferencesStore& display() { return DisplayPreferencesStore::shared(); }
    // Toggling a listed favourite takes it out, so each pass shortens the list by one. The first
    // id is read afresh each time because the toggle changes the list; an empty list ends the loop
    // at once.
    static void clearFavourites() {
        while (!display().favoriteFontIDs().isEmpty())
            display().toggleFavoriteFont(display().favoriteFontIDs().first());
    }
    // A user's choice in a menu picker.
    static void choose(QComboBox* menu, int index) {
        menu->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand after the index is in place.
        Q_EMIT menu->activated(index);
    }
    // The picker is given its hinted size first, because the segment's rectangle, and so the point
    // clicked, depends on the widget's geometry.
    static void press(SegmentedPicker* picker, int index) {
        picker->resize(picker->sizeHint());
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
    }
};

TEST_F(AppearancePageTest, EachPickerWritesItsSettingAndAppliesItAtOnce) {
    SettingsAppearanceSection page;
    // The index comes from the list of modes, so the test survives a reordering as long as the
    // menu keeps the same order as the list.
    choose(page.modePicker(), int(allAppAppearanceModes().indexOf(AppAppearanceMode::oled)));
    EXPECT_EQ(display().appearanceMode(), AppAppearanceMode::oled);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::appearanceMode), "oled");
    // Reads the application's palette rather than the page's, so the mode has to reach the whole
    // program without a restart.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5, true) << "dark at once";

    press(page.fontSizePicker(), 2);
    EXPECT_EQ(display().fontSize(), FontSizePreset::large);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::fontSize), "large");

    press(page.accentPicker(), int(allAccentPresets().indexOf(AccentPreset::pink)));
    EXPECT_EQ(UICustomizationStore::shared().accentPreset(), AccentPreset::pink);

    choose(page.stylePicker(), int(allMonitorUIStyles().indexOf(MonitorUIStyle::modern)));
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::uiStyle), "modern");

    QTest::mouseClick(page.fansSwitch(), Qt::LeftButton);
    EXPECT_FALSE(UICustomizationStore::shared().showFans());

    // The names stay in their own languages; the page follows the new one.
    EXPECT_EQ(page.languagePicker()->itemText(1), "繁體中文");
    // Index 3 is German. Entry 2 is read after the switch and must still be Español, not a German
    // word for it.
    choose(page.languagePicker(), 3);
    EXPECT_EQ(display().language(), AppLanguage::german);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::language), "de");
    EXPECT_EQ(page.languagePicker()->itemText(2), "Español");
}

TEST_F(AppearancePageTest, ResetBringsBackAccentAndSectionsOnlyAndTheStyleFollowsItsKey) {
    // All four values are stored before the page is built, so the first checks cover what the page
    // reads on construction and the later ones how it follows changes.
    display().setAppearanceMode(AppAppearanceMode::dark);
    UICustomizationStore::shared().setAccentPreset(AccentPreset::orange);
    UICustomizationStore::shared().setShowPerCore(false);
    platform::UserDefaults::shared().setString(SettingsKeys::uiStyle, "glassdeck");
    SettingsAppearanceSection page;
    EXPECT_EQ(page.stylePicker()->currentIndex(), int(allMonitorUIStyles().indexOf(MonitorUIStyle::glassdeck)));
    EXPECT_FALSE(page.perCoreSwitch()->isChecked());

    UICustomizationStore::shared().resetAppearanceSettings();
    EXPECT_EQ(UICustomizationStore::shared().accentPreset(), AccentPreset::cyan);
    EXPECT_TRUE(page.perCoreSwitch()->isChecked()) << "the switch follows the store";
    // Dark mode and glassdeck were set above so that a reset reaching beyond accent and sections
    // would show here.
    EXPECT_EQ(display().appearanceMode(), AppAppearanceMode::dark);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::uiStyle), "glassdeck");

    // Written straight to the key, past every control, so the page has to be listening to the
    // defaults. Unknown and missing differ: "fancy" gives index -1, while a removed key falls back
    // to legacy.
    platform::UserDefaults::shared().setString(SettingsKeys::uiStyle, "fancy");
    EXPECT_EQ(page.stylePicker()->currentIndex(), -1) << "an unknown style selects nothing and stays";
    platform::UserDefaults::shared().remove(SettingsKeys::uiStyle);
    EXPECT_EQ(page.stylePicker()->currentIndex(), int(allMonitorUIStyles().indexOf(MonitorUIStyle::legacy)));
}

TEST_F(AppearancePageTest, FontPickerFiltersChoosesAndStarsFromItsRows) {
    FontFamilyPickerView picker;
    picker.resize(360, 400);
    // The size of the whole catalogue; adding or dropping a font changes this number and the text
    // below.
    EXPECT_EQ(picker.rows().size(), 56);
    EXPECT_EQ(picker.countText(), "56 fonts");
    EXPECT_EQ(picker.currentText(), "Current: " + UIFontCatalog::choice(UIFontCatalog::defaultID).label);

    picker.setSearch("   ");
    EXPECT_EQ(picker.rows().size(), 56) << "blank text filters nothing";
    // The clear button goes by the raw text, the filter by its non-blank part: three spaces show
    // the button yet hide no row.
    EXPECT_TRUE(picker.showsClearButton());

    picker.setSearch("");
    picker.setCategory(UIFontCategory::favorites);
    // SetUp emptied the favourites, so this category has nothing to list. Zero takes the plural in
    // the count, one takes the singular.
    EXPECT_TRUE(picker.rows().isEmpty());
    EXPECT_EQ(picker.countText(), "0 fonts");
    EXPECT_TRUE(picker.showsEmptyText());
    picker.setCategory(UIFontCategory::all);
    // The first letter is U+0130, whose full Unicode lower case is an i followed by a combining
    // dot. A plain lower-case comparison with an ASCII i would miss, yet one font must be found.
    picker.setSearch("İNTER");
    EXPECT_EQ(picker.rows().size(), 1);
    EXPECT_EQ(picker.countText(), "1 font");
    picker.setSearch("");

    picker.setCategory(UIFontCategory::all);
    // A row well below the top, so that its move to first place can be seen. The id is copied
    // because the row pointer is not used again once the list has been refreshed.
    FontChoiceRow* row = picker.rows().at(10);
    const QString id = row->choice().id;
    // The star's rectangle depends on the row's size, so the row is sized before the click point
    // is taken.
    row->resize(340, row->sizeHint().height());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->starRect().center().toPoint());
    EXPECT_EQ(display().favoriteFontIDs(), QStringList{id});
    EXPECT_EQ(display().fontFamilyID(), UIFontCatalog::defaultID) << "the star only stars";
    // Lets the list take in the new favourite; the rows are then fetched again instead of reusing
    // the old pointer.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.rows().first()->choice().id, id) << "favourites lead the list";
    EXPECT_TRUE(picker.rows().first()->isFavorite());

    FontChoiceRow* first = picker.rows().first();
    first->resize(340, first->sizeHint().height());
    // Twenty pixels from the left edge at half height, away from the star, so the click chooses
    // the font instead of toggling the favourite.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, first->height() / 2));
    EXPECT_EQ(display().fontFamilyID(), id);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.rows().first()->isCurrent());

    // The category chips filter; the list stays in label order there.
    const QList<FontCategoryChip*> chips = picker.findChildren<FontCategoryChip*>();
    // The chips are indexed by category order below, so a differing count must stop the test
    // before an index can run past the end.
    ASSERT_EQ(chips.size(), allUIFontCategories().size());
    FontCategoryChip* mono = chips.at(allUIFontCategories().indexOf(UIFontCategory::mono));
    mono->resize(mono->sizeHint());
    QTest::mouseClick(mono, Qt::LeftButton);
    EXPECT_EQ(picker.category(), UIFontCategory::mono);
    EXPECT_TRUE(mono->isSelected());
    EXPECT_FALSE(chips.first()->isSelected());
    // The loop below would pass without checking anything on an empty list.
    ASSERT_FALSE(picker.rows().isEmpty());
    for (FontChoiceRow* shown : picker.rows()) EXPECT_EQ(shown->choice().category, UIFontCategory::mono);
    picker.setCategory(UIFontCategory::all);

    // Filtered out of the list, the current font is still named.
    picker.setSearch("zzzz");
    EXPECT_TRUE(picker.rows().isEmpty());
    EXPECT_EQ(picker.currentText(), "Current: " + UIFontCatalog::choice(id).label);
}

}  // namespace
}  // namespace vantle
