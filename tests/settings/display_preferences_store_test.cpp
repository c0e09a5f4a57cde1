/*
 * Tests the shared DisplayPreferencesStore, which holds language, font size, font family,
 * favourite fonts and appearance mode. A setter has to change the value, send its signal and write
 * its key, and the appearance mode must also reach the platform's Appearance object. Texts are
 * looked up through localized() in the current language. Reading stored values is tested across a
 * restart: a first process fills the defaults and a second one checks what the store makes of
 * them.
 */
#include "platform/appearance.h"
#include "settings/display_preferences_store.h"

#include "support/defaults_sandbox.h"
#include "support/fresh_settings.h"
#include "support/second_run.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

DisplayPreferencesStore& store() { return DisplayPreferencesStore::shared(); }

// The store lives as long as the process, so its settings are put back after a test, before the
// sandbox is torn down.
class DisplayPreferences : public test::DefaultsSandbox {
protected:
    void TearDown() override {
        test::restoreFreshSettings();
        DefaultsSandbox::TearDown();
    }
};

TEST_F(DisplayPreferences, EverySetterAssignsNotifiesAndWrites) {
    // With one spy for each signal, the counts of 1 further down show that a setter sends its own
    // signal once and that the other setters do not send it.
    QSignalSpy language(&store(), &DisplayPreferencesStore::languageChanged);
    QSignalSpy size(&store(), &DisplayPreferencesStore::fontSizeChanged);
    QSignalSpy family(&store(), &DisplayPreferencesStore::fontFamilyIDChanged);
    QSignalSpy mode(&store(), &DisplayPreferencesStore::appearanceModeChanged);
    store().setLanguage(AppLanguage::german);
    store().setFontSize(FontSizePreset::xlarge);
    store().setFontFamily("JetBrainsMono");
    store().setAppearanceMode(AppAppearanceMode::lcd);
    EXPECT_EQ(store().language(), AppLanguage::german);
    EXPECT_EQ(store().fontSize(), FontSizePreset::xlarge);
    EXPECT_EQ(store().fontFamilyID(), "JetBrainsMono");
    EXPECT_EQ(store().appearanceMode(), AppAppearanceMode::lcd);
    // These strings are the stored form that a later run reads. Renaming one would make an
    // existing choice unknown, and unknown values read as defaults.
    EXPECT_EQ(defaults().stringValue("kelvas.language"), "de");
    EXPECT_EQ(defaults().stringValue("kelvas.fontSize"), "xlarge");
    EXPECT_EQ(defaults().stringValue("kelvas.fontFamily"), "JetBrainsMono");
    EXPECT_EQ(defaults().stringValue("kelvas.appearanceMode"), "lcd");
    EXPECT_EQ(language.count(), 1);
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(family.count(), 1);
    EXPECT_EQ(mode.count(), 1);

    // The same value again still writes.
    defaults().remove("kelvas.fontSize");
    store().setFontSize(FontSizePreset::xlarge);
    EXPECT_EQ(defaults().stringValue("kelvas.fontSize"), "xlarge");
}

TEST_F(DisplayPreferences, AnUnknownFontFamilyStoresTheDefault) {
    // Starts from a known family other than the default, so the first unknown id has to change the
    // value.
    store().setFontFamily("Lato");
    // Ids are matched exactly: "lato" differs in case and " Lato" has a leading space, and neither
    // is taken for "Lato".
    for (const char* id : {"ComicSans", "lato", "", " Lato"}) {
        store().setFontFamily(id);
        EXPECT_EQ(store().fontFamilyID(), "VarelaRound") << id;
        // The default itself is written, so the rejected id does not reach the defaults.
        EXPECT_EQ(defaults().stringValue("kelvas.fontFamily"), "VarelaRound") << id;
    }
}

TEST_F(DisplayPreferences, FavouritesKeepTheEightLatest) {
    // Eight ids fill the list to its limit, so nothing is dropped yet and the order is that of
    // adding.
    const QStringList ids{"Lato", "Inter", "Nunito", "Rubik", "Roboto", "Poppins", "Oswald", "Anton"};
    for (const QString& id : ids) store().toggleFavoriteFont(id);
    EXPECT_EQ(store().favoriteFontIDs(), ids);

    // A ninth drops the oldest; an id not in the catalog is kept like any other.
    store().toggleFavoriteFont("NotAFont");
    // mid(1) is the list without "Lato", the oldest; the new id goes to the end.
    EXPECT_EQ(store().favoriteFontIDs(), ids.mid(1) + QStringList{"NotAFont"});
    EXPECT_EQ(defaults().stringListValue("kelvas.fontFavorites"), store().favoriteFontIDs());

    // Toggling a favourite removes it and never trims.
    store().toggleFavoriteFont("Rubik");
    // Taking "Rubik" out of eight leaves seven, and the others keep their order.
    EXPECT_EQ(store().favoriteFontIDs(),
              QStringList({"Inter", "Nunito", "Roboto", "Poppins", "Oswald", "Anton", "NotAFont"}));
    EXPECT_FALSE(store().isFavoriteFont("Rubik"));
    EXPECT_TRUE(store().isFavoriteFont("NotAFont"));
    EXPECT_EQ(defaults().stringListValue("kelvas.fontFavorites"), store().favoriteFontIDs());
}

TEST_F(DisplayPreferences, AppearanceModeIsApplied) {
    store().setAppearanceMode(AppAppearanceMode::oled);
    // Asks the platform object and not the store, so it shows that the mode took effect. oled
    // counts as dark; the light mode then has to turn that off again.
    EXPECT_TRUE(platform::Appearance::shared().isDark());
    store().setAppearanceMode(AppAppearanceMode::light);
    EXPECT_FALSE(platform::Appearance::shared().isDark());
}

TEST_F(DisplayPreferences, TextsFollowTheLanguageWithTheirFallbacks) {
    struct Case {
        AppLanguage language;
        const char* developerMode;
    };
    const Case cases[] = {
        {AppLanguage::english, "Developer Mode"},
        {AppLanguage::chinese, "開發者模式"},
        {AppLanguage::spanish, "Modo desarrollador"},
        {AppLanguage::german, "Entwicklermodus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(appLanguageRawValue(c.language).toStdString());
        store().setLanguage(c.language);
        EXPECT_EQ(DisplayPreferencesStore::localized("general.developerMode"), QString::fromUtf8(c.developerMode));
        // The English text is expected under all four languages.
        EXPECT_EQ(DisplayPreferencesStore::localized("battery.copyDiag"), "Copy battery diagnostics");
        // Keys are case-sensitive: the capital D makes this an unknown key, and an unknown key
        // comes back as its own text.
        EXPECT_EQ(DisplayPreferencesStore::localized("general.DeveloperMode"), "general.DeveloperMode");
        EXPECT_EQ(DisplayPreferencesStore::localized("no.such.key"), "no.such.key");
        EXPECT_EQ(DisplayPreferencesStore::localized("font.category.favorites"), "★");
    }
}

using DisplayPreferencesAcrossRestart = test::AcrossRestart;

// The values stored by the first run differ from the defaults (english, medium, VarelaRound, no
// miniLED), so one that was not kept would show in the second.
TEST_F(DisplayPreferencesAcrossRestart, KeepEveryChoice) {
    if (test::isSecondRun()) {
        EXPECT_EQ(store().language(), AppLanguage::chinese);
        EXPECT_EQ(store().fontSize(), FontSizePreset::large);
        EXPECT_EQ(store().fontFamilyID(), "Exo2");
        // The order of adding survives the restart too.
        EXPECT_EQ(store().favoriteFontIDs(), QStringList({"Anton", "Lato"}));
        EXPECT_EQ(store().appearanceMode(), AppAppearanceMode::miniLED);
        // Applied at creation.
        EXPECT_TRUE(platform::Appearance::shared().isDark());
        EXPECT_EQ(DisplayPreferencesStore::localized("general.developerMode"), "開發者模式");
        return;
    }
    store().setLanguage(AppLanguage::chinese);
    store().setFontSize(FontSizePreset::large);
    store().setFontFamily("Exo2");
    store().toggleFavoriteFont("Anton");
    store().toggleFavoriteFont("Lato");
    store().setAppearanceMode(AppAppearanceMode::miniLED);
    EXPECT_EQ(test::runSecondRun(), 0);
}

// The first run writes raw values, the second checks that the store reads them as defaults and
// leaves the stored ones as they were.
TEST_F(DisplayPreferencesAcrossRestart, UnknownStoredValuesReadAsDefaultsAndStay) {
    const bool secondRun = test::isSecondRun();
    // The values go straight into the defaults because the setters would not store them:
    // setFontFamily("ComicSans") writes "VarelaRound".
    auto& defaults = platform::UserDefaults::shared();
    if (secondRun) {
        EXPECT_EQ(store().language(), AppLanguage::english);
        EXPECT_EQ(store().fontSize(), FontSizePreset::medium);
        EXPECT_EQ(store().fontFamilyID(), "VarelaRound");
        // Favourites are used as read: unknown and repeated ids included.
        EXPECT_EQ(store().favoriteFontIDs(), QStringList({"Lato", "NotAFont", "Lato"}));
        EXPECT_EQ(store().appearanceMode(), AppAppearanceMode::system);
        // Nothing is written back.
        EXPECT_EQ(defaults.stringValue("kelvas.language"), "fr");
        // Still the integer. A value of the wrong type is treated like an unknown name: read as
        // medium and not overwritten.
        EXPECT_EQ(defaults.integerValue("kelvas.fontSize"), 3);
        EXPECT_EQ(defaults.stringValue("kelvas.fontFamily"), "ComicSans");
        EXPECT_EQ(defaults.stringValue("kelvas.appearanceMode"), "Dark");
        return;
    }
    // This half does not call store(), so none of its setters can touch the values before the
    // second process reads them.
    defaults.setString("kelvas.language", "fr");
    defaults.setInteger("kelvas.fontSize", 3);
    defaults.setString("kelvas.fontFamily", "ComicSans");
    defaults.setStringList("kelvas.fontFavorites", {"Lato", "NotAFont", "Lato"});
    defaults.setString("kelvas.appearanceMode", "Dark");
    EXPECT_EQ(test::runSecondRun(), 0);
}

}  // namespace
}  // namespace vantle
