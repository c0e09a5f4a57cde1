#include "support/fresh_settings.h"

#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_font_catalog.h"

namespace vantle::test {

void restoreFreshSettings() {
    auto& display = DisplayPreferencesStore::shared();
    display.setLanguage(SettingsKeys::languageDefault);
    display.setFontSize(SettingsKeys::fontSizeDefault);
    display.setFontFamily(UIFontCatalog::defaultID);
    while (!display.favoriteFontIDs().isEmpty()) display.toggleFavoriteFont(display.favoriteFontIDs().first());
    display.setAppearanceMode(SettingsKeys::appearanceModeDefault);

    auto& customization = UICustomizationStore::shared();
    customization.setDensity(SettingsKeys::uiDensityDefault);
    customization.setMenubarClick(SettingsKeys::uiMenubarClickDefault);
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
