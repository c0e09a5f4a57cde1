#pragma once

#include "foundation/app_language.h"
#include "settings/accent_preset.h"
#include "settings/app_appearance_mode.h"
#include "settings/font_size_preset.h"
#include "settings/menu_bar_layout.h"
#include "settings/menubar_click_behavior.h"
#include "settings/menubar_density.h"
#include "settings/monitor_ui_style.h"

#include <QString>

namespace vantle {

// Every user-defaults key of the program, spelled once, grouped by the code
// that owns it. A default stands beside its key where every reader assumes it;
// a key without one has readers that differ, or a value whose type lives above
// this layer (its owner then keeps the default).
namespace SettingsKeys {

// The Monitor tab: which panels and tools it shows, and in which style.
inline const QString soloMode = QStringLiteral("kelvas.soloMode");
inline constexpr bool soloModeDefault = false;
inline const QString showWeather = QStringLiteral("kelvas.showWeather");
inline constexpr bool showWeatherDefault = true;
inline const QString showStressUI = QStringLiteral("kelvas.showStressUI");
inline constexpr bool showStressUIDefault = true;
inline const QString showBenchmarkUI = QStringLiteral("kelvas.showBenchmarkUI");
inline constexpr bool showBenchmarkUIDefault = true;
inline const QString showNetworkUI = QStringLiteral("kelvas.showNetworkUI");
inline constexpr bool showNetworkUIDefault = true;
inline const QString uiStyle = QStringLiteral("kelvas.uiStyle");
inline constexpr MonitorUIStyle uiStyleDefault = MonitorUIStyle::legacy;
// A panel's visibility: this prefix and the panel's raw value; absent is shown.
inline const QString panelVisiblePrefix = QStringLiteral("kelvas.panelVisible.");
inline constexpr bool panelVisibleDefault = true;

// The modern style's collapsible sections (SectionExpansionStore): one switch
// per section, expanded while absent. The tools section keeps the settings
// panel's key; "extras" is that key's earlier name.
inline const QString sectionExpandedCPU = QStringLiteral("kelvas.sectionExpanded.cpu");
inline const QString sectionExpandedGPU = QStringLiteral("kelvas.sectionExpanded.gpu");
inline const QString sectionExpandedMemory = QStringLiteral("kelvas.sectionExpanded.memory");
inline const QString sectionExpandedDisk = QStringLiteral("kelvas.sectionExpanded.disk");
inline const QString sectionExpandedNetwork = QStringLiteral("kelvas.sectionExpanded.network");
inline const QString sectionExpandedSensors = QStringLiteral("kelvas.sectionExpanded.sensors");
inline const QString sectionExpandedSettings = QStringLiteral("kelvas.sectionExpanded.settings");
inline const QString sectionExpandedLegacyExtras = QStringLiteral("kelvas.sectionExpanded.extras");
inline const QString sectionExpandedPrefix = QStringLiteral("kelvas.sectionExpanded.");
inline constexpr bool sectionExpandedDefault = true;

// MonitorPanel: the stored panel order (raw values); the visibility switches
// are the prefix above.
inline const QString panelOrder = QStringLiteral("kelvas.panelOrder");

// MenuBarConfig: the status item's slots and layout, and what a preset replaced.
// An absent slot list falls back to the legacy single mode.
inline const QString menuBarMode = QStringLiteral("kelvas.menuBarMode");
inline const QString menuBarLayout = QStringLiteral("kelvas.menuBarLayout");
inline constexpr MenuBarLayout menuBarLayoutDefault = MenuBarLayout::inline_;
inline const QString menuBarSlots = QStringLiteral("kelvas.menuBarSlots");
inline const QString menuBarLastPreset = QStringLiteral("kelvas.menubar.lastPreset");
inline const QString menuBarPreviousSlots = QStringLiteral("kelvas.menubar.previousSlots");
inline const QString menuBarPreviousLayout = QStringLiteral("kelvas.menubar.previousLayout");

// UICustomizationStore: the menu bar's look, the accent, and the colour limits.
inline const QString uiDensity = QStringLiteral("kelvas.ui.density");
inline constexpr MenubarDensity uiDensityDefault = MenubarDensity::comfortable;
inline const QString uiAccent = QStringLiteral("kelvas.ui.accent");
inline constexpr AccentPreset uiAccentDefault = AccentPreset::cyan;
inline const QString uiMenubarClick = QStringLiteral("kelvas.ui.menubarClick");
inline constexpr MenubarClickBehavior uiMenubarClickDefault = MenubarClickBehavior::popover;
inline const QString uiShowPerCore = QStringLiteral("kelvas.ui.showPerCore");
inline constexpr bool uiShowPerCoreDefault = true;
inline const QString uiShowFans = QStringLiteral("kelvas.ui.showFans");
inline constexpr bool uiShowFansDefault = true;
inline const QString uiShowProcesses = QStringLiteral("kelvas.ui.showProcesses");
inline constexpr bool uiShowProcessesDefault = true;
inline const QString uiCpuGreenMax = QStringLiteral("kelvas.ui.cpuGreenMax");
inline constexpr double uiCpuGreenMaxDefault = 40;
inline const QString uiCpuOrangeMax = QStringLiteral("kelvas.ui.cpuOrangeMax");
inline constexpr double uiCpuOrangeMaxDefault = 70;
inline const QString uiCpuRedMin = QStringLiteral("kelvas.ui.cpuRedMin");
inline constexpr double uiCpuRedMinDefault = 90;
inline const QString uiTempGreenMax = QStringLiteral("kelvas.ui.tempGreenMax");
inline constexpr double uiTempGreenMaxDefault = 60;
inline const QString uiTempOrangeMax = QStringLiteral("kelvas.ui.tempOrangeMax");
inline constexpr double uiTempOrangeMaxDefault = 80;

// DisplayPreferencesStore: language, font and appearance. An unknown font
// reads as UIFontCatalog::defaultID.
inline const QString fontSize = QStringLiteral("kelvas.fontSize");
inline constexpr FontSizePreset fontSizeDefault = FontSizePreset::medium;
inline const QString fontFamily = QStringLiteral("kelvas.fontFamily");
inline const QString fontFavorites = QStringLiteral("kelvas.fontFavorites");
inline const QString appearanceMode = QStringLiteral("kelvas.appearanceMode");
inline constexpr AppAppearanceMode appearanceModeDefault = AppAppearanceMode::system;
inline const QString language = QStringLiteral("kelvas.language");
inline constexpr AppLanguage languageDefault = AppLanguage::english;

// DeveloperModeStore: the developer switches.
inline const QString developerModeEnabled = QStringLiteral("kelvas.developerModeEnabled");
inline const QString devVerboseLogging = QStringLiteral("kelvas.dev.verboseLogging");
inline const QString devShowRawSensors = QStringLiteral("kelvas.dev.showRawSensors");
inline const QString devForceHighSample = QStringLiteral("kelvas.dev.forceHighSample");
inline constexpr bool developerSwitchDefault = false;

// The application shell: one-time steps of the first launch, and the name the
// main window's frame is saved under (the platform prefixes it to make the key).
inline const QString launchAtLogin = QStringLiteral("kelvas.launchAtLogin");
inline const QString firstLaunchTipsSeen = QStringLiteral("kelvas.firstLaunchTipsSeen");
inline constexpr bool firstLaunchTipsSeenDefault = false;
inline const QString legacyUIStyleApplied = QStringLiteral("kelvas.uiStyle.useLegacyDefault.152");
inline constexpr bool legacyUIStyleAppliedDefault = false;
inline const QString mainWindowAutosaveName = QStringLiteral("kElvasMainWindow");

// The updater: the last check, the snooze of the update alert, the what's-new
// note of the running version, and the published SHA-256 of the update ZIP.
inline const QString updateLastCheckAt = QStringLiteral("kelvas.update.lastCheckAt");
inline const QString updateSnoozeUntil = QStringLiteral("kelvas.update.snoozeUntil");
inline const QString updateSnoozeVersions = QStringLiteral("kelvas.update.snoozeVersions");
inline const QString updateLastSeenVersion = QStringLiteral("kelvas.update.lastSeenVersion");
inline const QString updateWhatsNewCache = QStringLiteral("kelvas.update.whatsNewCache");
inline const QString updateRemoteZipSha = QStringLiteral("kelvas.update.remoteZipSha");

// Sampling: the idle profile (its default is IdleProfile's) and the weather
// cache, one key per network: this prefix and the network's key in hex.
inline const QString idleProfile = QStringLiteral("kelvas.idleProfile");
inline const QString weatherCachePrefix = QStringLiteral("kelvas.weather.");

// Whisper mode of the status item (the sensitivity's default is WhisperSensitivity's).
inline const QString whisperMode = QStringLiteral("kelvas.whisperMode");
inline constexpr bool whisperModeDefault = false;
inline const QString whisperSensitivity = QStringLiteral("kelvas.whisperSensitivity");

// The Lab stores.
inline const QString compileFarmMode = QStringLiteral("kelvas.compileFarmMode");
inline constexpr bool compileFarmModeDefault = true;
inline const QString meetingCloak = QStringLiteral("kelvas.meetingCloak");
inline constexpr bool meetingCloakDefault = false;
inline const QString buildLedger = QStringLiteral("kelvas.buildLedger");
inline const QString powerReceiptSessionStart = QStringLiteral("kelvas.powerReceiptSessionStart");
inline const QString politePeer = QStringLiteral("kelvas.politePeer");
inline constexpr bool politePeerDefault = true;
inline const QString socBudgetWh = QStringLiteral("kelvas.socBudgetWh");
inline const QString socBudgetDay = QStringLiteral("kelvas.socBudgetDay");
inline const QString socBudgetUsedWh = QStringLiteral("kelvas.socBudgetUsedWh");
inline const QString socBudgetHeatMin = QStringLiteral("kelvas.socBudgetHeatMin");
inline const QString throttleCosplay = QStringLiteral("kelvas.exp.throttleCosplay");
inline constexpr bool throttleCosplayDefault = false;
inline const QString forecastHorizonMin = QStringLiteral("kelvas.exp.forecastHorizonMin");

// The battery monitor and the low-battery automation. The monitor seeds the
// section's switch as expanded at creation; before that it reads as collapsed.
inline const QString batterySectionExpanded = QStringLiteral("kelvas.sectionExpanded.battery");
inline const QString batteryLastParityReport = QStringLiteral("kelvas.battery.lastParityReport");
inline const QString batteryLowAutomation = QStringLiteral("kelvas.battery.lowAutomation");
inline const QString batteryLowNotify = QStringLiteral("kelvas.battery.lowNotify");
inline const QString batteryLowDim = QStringLiteral("kelvas.battery.lowDim");
inline const QString batteryLowMuteStress = QStringLiteral("kelvas.battery.lowMuteStress");
inline constexpr bool batteryLowSwitchDefault = true;
inline const QString batteryLastNotify10 = QStringLiteral("kelvas.battery.lastNotify10");
inline const QString batteryLastNotify20 = QStringLiteral("kelvas.battery.lastNotify20");

// The System Advisor's thresholds, as JSON.
inline const QString advisorThresholds = QStringLiteral("kelvas.advisor.thresholds");
// The System Advisor's transcript: a plain JSON array of chat messages.
inline const QString advisorHistory = QStringLiteral("kelvas.advisor.history");

// The AI chat: the selected provider (its raw value) and the chosen Groq and
// OpenRouter models. A provider's history once lived under the history prefix
// and its raw value; it is read from there once and moved into its file.
inline const QString aiProvider = QStringLiteral("kelvas.ai.provider");
inline const QString aiGroqModel = QStringLiteral("kelvas.ai.groqModel");
inline const QString aiOpenRouterModel = QStringLiteral("kelvas.ai.openRouterModel");
inline const QString aiHistoryPrefix = QStringLiteral("kelvas.ai.history.");

}  // namespace SettingsKeys

}  // namespace vantle
