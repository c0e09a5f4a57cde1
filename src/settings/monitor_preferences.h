#pragma once

#include "settings/settings_keys.h"

namespace vantle {

// The settings keys that several subsystems share, under the names the product
// gives them: each is the SettingsKeys constant itself, never a second spelling.
namespace MonitorPreferences {

using SettingsKeys::soloMode;
using SettingsKeys::showWeather;
using SettingsKeys::showStressUI;
using SettingsKeys::showBenchmarkUI;
using SettingsKeys::showNetworkUI;
using SettingsKeys::menuBarMode;
using SettingsKeys::menuBarLayout;
using SettingsKeys::menuBarSlots;
using SettingsKeys::uiStyle;
using SettingsKeys::launchAtLogin;
using SettingsKeys::firstLaunchTipsSeen;
using SettingsKeys::idleProfile;
using SettingsKeys::fontSize;
using SettingsKeys::fontFamily;
using SettingsKeys::fontFavorites;
using SettingsKeys::appearanceMode;
using SettingsKeys::language;
using SettingsKeys::whisperMode;
using SettingsKeys::whisperSensitivity;
using SettingsKeys::compileFarmMode;
using SettingsKeys::meetingCloak;
using SettingsKeys::buildLedger;
using SettingsKeys::powerReceiptSessionStart;
using SettingsKeys::politePeer;
using SettingsKeys::socBudgetWh;
using SettingsKeys::socBudgetDay;
using SettingsKeys::socBudgetUsedWh;
using SettingsKeys::socBudgetHeatMin;
using SettingsKeys::throttleCosplay;
using SettingsKeys::forecastHorizonMin;

}  // namespace MonitorPreferences

}  // namespace vantle
