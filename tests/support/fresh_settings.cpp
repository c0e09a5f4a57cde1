/*
 * Puts the shared display, customization and developer stores back to their defaults through the
 * stores' own setters and resets.
 */
#include "support/fresh_settings.h"

#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_font_catalog.h"

namespace vantle::test {

// The stores are shared by the whole process, so a setting that no call below covers carries over
// into the next test.
void restoreFreshSettings() {
    auto& display = DisplayPreferencesStore::shared();
    display.setLanguage(SettingsKeys::language.defaultValue());
    display.setFontSize(SettingsKeys::fontSize.defaultValue());
    // The favourites have no reset call here: the loop after this line toggles the first one off
    // and asks for the list anew each time, until it is empty.
    display.setFontFamily(UIFontCatalog::defaultID);
    while (!display.favoriteFontIDs().isEmpty()) display.toggleFavoriteFont(display.favoriteFontIDs().first());
    display.setAppearanceMode(SettingsKeys::appearanceMode.defaultValue());

    auto& customization = UICustomizationStore::shared();
    customization.setDensity(SettingsKeys::uiDensity.defaultValue());
    customization.setMenubarClick(SettingsKeys::uiMenubarClick.defaultValue());
    customization.resetAppearanceSettings();
    customization.resetColorThresholds();

    auto& developer = DeveloperModeStore::shared();
    developer.setIsEnabled(false);
    developer.setVerboseLogging(false);
    developer.setShowRawSensors(false);
    developer.setForceHighSampleRate(false);
    developer.flushLog();
}

}  // namespace vantle::test
