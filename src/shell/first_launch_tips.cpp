/*
 * Records that the first-launch tips were seen, first seeding the menu bar's defaults, and applies
 * the legacy UI style once.
 */
#include "shell/first_launch_tips.h"

#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "settings/monitor_preferences.h"
#include "settings/monitor_ui_style.h"
#include "settings/settings_keys.h"

namespace vantle::FirstLaunchTips {
void seedMenuBarDefaults() {
    // Slots already stored are kept, and the layout and last preset with them.
    if (SettingsKeys::menuBarSlots.stored()) return;
    MenuBarConfig::setSlots(presetSlots(MenuBarPreset::laptop));
    SettingsKeys::menuBarLayout.set(presetLayout(MenuBarPreset::laptop));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    SettingsKeys::menuBarLastPreset.set(MenuBarPreset::laptop);
}

void applyLegacyUIStyleDefault() {
    // The flag limits this to one run, so a style chosen later is not overwritten.
    if (SettingsKeys::legacyUIStyleApplied.value()) return;
    SettingsKeys::uiStyle.set(MonitorUIStyle::legacy);
    SettingsKeys::legacyUIStyleApplied.set(true);
}

void markSeen() {
    seedMenuBarDefaults();
    SettingsKeys::firstLaunchTipsSeen.set(true);
}

bool wereSeen() { return SettingsKeys::firstLaunchTipsSeen.value(); }

}  // namespace vantle::FirstLaunchTips
