#include "shell/first_launch_tips.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/monitor_preferences.h"
#include "settings/monitor_ui_style.h"
#include "settings/settings_keys.h"

namespace vantle::FirstLaunchTips {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

}  // namespace

void seedMenuBarDefaults() {
    if (defaults().stringListValue(SettingsKeys::menuBarSlots)) return;
    MenuBarConfig::setSlots(presetSlots(MenuBarPreset::laptop));
    defaults().setString(SettingsKeys::menuBarLayout, rawValue(presetLayout(MenuBarPreset::laptop)));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    defaults().setString(SettingsKeys::menuBarLastPreset, rawValue(MenuBarPreset::laptop));
}

void applyLegacyUIStyleDefault() {
    const bool applied =
        defaults().boolValue(SettingsKeys::legacyUIStyleApplied).value_or(SettingsKeys::legacyUIStyleAppliedDefault);
    if (applied) return;
    defaults().setString(SettingsKeys::uiStyle, rawValue(MonitorUIStyle::legacy));
    defaults().setBool(SettingsKeys::legacyUIStyleApplied, true);
}

void markSeen() {
    seedMenuBarDefaults();
    defaults().setBool(SettingsKeys::firstLaunchTipsSeen, true);
}

bool wereSeen() {
    return defaults().boolValue(SettingsKeys::firstLaunchTipsSeen).value_or(SettingsKeys::firstLaunchTipsSeenDefault);
}

}  // namespace vantle::FirstLaunchTips
