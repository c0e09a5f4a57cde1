#include "shell/first_launch_tips.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/monitor_preferences.h"
#include "settings/monitor_ui_style.h"

namespace vantle::FirstLaunchTips {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

const QString kLastPresetKey = QStringLiteral("kelvas.menubar.lastPreset");

}  // namespace

void seedMenuBarDefaults() {
    if (defaults().stringListValue(MonitorPreferences::menuBarSlots)) return;
    MenuBarConfig::setSlots(presetSlots(MenuBarPreset::laptop));
    defaults().setString(MonitorPreferences::menuBarLayout, rawValue(presetLayout(MenuBarPreset::laptop)));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    defaults().setString(kLastPresetKey, rawValue(MenuBarPreset::laptop));
}

void applyLegacyUIStyleDefault() {
    if (defaults().boolValue(legacyStyleAppliedKey).value_or(false)) return;
    defaults().setString(MonitorPreferences::uiStyle, rawValue(MonitorUIStyle::legacy));
    defaults().setBool(legacyStyleAppliedKey, true);
}

void markSeen() {
    seedMenuBarDefaults();
    defaults().setBool(MonitorPreferences::firstLaunchTipsSeen, true);
}

bool wereSeen() { return defaults().boolValue(MonitorPreferences::firstLaunchTipsSeen).value_or(false); }

}  // namespace vantle::FirstLaunchTips
