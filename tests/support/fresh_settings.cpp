#include "support/fresh_settings.h"

#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_font_catalog.h"

namespace vantle::test {

void restoreFreshSettings() {
    auto& display = DisplayPreferencesStore::shared();
    display.setLanguage(AppLanguage::english);
    display.setFontSize(FontSizePreset::medium);
    display.setFontFamily(UIFontCatalog::defaultID);
    while (!display.favoriteFontIDs().isEmpty()) display.toggleFavorite(display.favoriteFontIDs().first());
    display.setAppearanceMode(AppAppearanceMode::system);

    auto& customization = UICustomizationStore::shared();
    customization.setDensity(MenubarDensity::comfortable);
    customization.setMenubarClick(MenubarClickBehavior::popover);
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
