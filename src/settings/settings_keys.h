#pragma once

#include "foundation/app_language.h"
#include "settings/accent_preset.h"
#include "settings/app_appearance_mode.h"
#include "settings/font_size_preset.h"
#include "settings/idle_profile.h"
#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_preset.h"
#include "settings/menubar_click_behavior.h"
#include "settings/menubar_density.h"
#include "settings/monitor_ui_style.h"
#include "settings/setting.h"
#include "settings/ui_font_catalog.h"
#include "settings/whisper_sensitivity.h"

#include <QString>

namespace vantle {

// Every user-defaults key of the program, declared once with its type and
// default (`Setting`), grouped by the code that owns it. Read and write a
// setting through its declaration here, and follow it with `onChange`.
namespace SettingsKeys {

// The Monitor tab: which panels and tools it shows, and in which style. The
// style's stored text is read as it is (`monitorUIStyleShown`).
inline const Setting<bool> soloMode{QStringLiteral("kelvas.soloMode"), false};
inline const Setting<bool> showWeather{QStringLiteral("kelvas.showWeather"), true};
inline const Setting<bool> showStressUI{QStringLiteral("kelvas.showStressUI"), true};
inline const Setting<bool> showBenchmarkUI{QStringLiteral("kelvas.showBenchmarkUI"), true};
inline const Setting<bool> showNetworkUI{QStringLiteral("kelvas.showNetworkUI"), true};
inline const Setting<MonitorUIStyle> uiStyle{QStringLiteral("kelvas.uiStyle"), MonitorUIStyle::legacy, rawValue,
                                             monitorUIStyleFromRawValue};
// A panel's visibility, under its raw value; absent is shown.
inline const SettingFamily<bool> panelVisible{QStringLiteral("kelvas.panelVisible."), true};

// The modern style's collapsible sections (SectionExpansionStore): one switch
// per section, expanded while absent. The tools section keeps the settings
// panel's key; "extras" is that key's earlier name. The battery's switch is
// below, with the battery's keys.
inline const SettingFamily<bool> sectionExpanded{QStringLiteral("kelvas.sectionExpanded."), true};
inline const Setting<bool> sectionExpandedCPU = sectionExpanded(QStringLiteral("cpu"));
inline const Setting<bool> sectionExpandedGPU = sectionExpanded(QStringLiteral("gpu"));
inline const Setting<bool> sectionExpandedMemory = sectionExpanded(QStringLiteral("memory"));
inline const Setting<bool> sectionExpandedDisk = sectionExpanded(QStringLiteral("disk"));
inline const Setting<bool> sectionExpandedNetwork = sectionExpanded(QStringLiteral("network"));
inline const Setting<bool> sectionExpandedSensors = sectionExpanded(QStringLiteral("sensors"));
inline const Setting<bool> sectionExpandedSettings = sectionExpanded(QStringLiteral("settings"));
inline const Setting<bool> sectionExpandedLegacyExtras = sectionExpanded(QStringLiteral("extras"));

// MonitorPanel: the stored panel order (raw values); absent is the cases' order.
inline const Setting<QStringList> panelOrder{QStringLiteral("kelvas.panelOrder"), {}};

// MenuBarConfig: the status item's slots and layout, and what a preset
// replaced. An absent or empty slot list falls back to the legacy single mode.
inline const Setting<QString> menuBarMode{QStringLiteral("kelvas.menuBarMode"), {}};
inline const Setting<MenuBarLayout> menuBarLayout{QStringLiteral("kelvas.menuBarLayout"), MenuBarLayout::inline_,
                                                  rawValue, menuBarLayoutFromRawValue};
inline const Setting<QStringList> menuBarSlots{QStringLiteral("kelvas.menuBarSlots"), {}};
// The preset last applied; none while absent.
inline const Setting<MenuBarPreset> menuBarLastPreset{QStringLiteral("kelvas.menubar.lastPreset"),
                                                      MenuBarPreset::laptop, rawValue, menuBarPresetFromRawValue};
inline const Setting<QStringList> menuBarPreviousSlots{QStringLiteral("kelvas.menubar.previousSlots"), {}};
inline const Setting<MenuBarLayout> menuBarPreviousLayout{QStringLiteral("kelvas.menubar.previousLayout"),
                                                          MenuBarLayout::inline_, rawValue, menuBarLayoutFromRawValue};

// UICustomizationStore: the menu bar's look, the accent, and the colour limits.
inline const Setting<MenubarDensity> uiDensity{QStringLiteral("kelvas.ui.density"), MenubarDensity::comfortable,
                                               rawValue, menubarDensityFromRawValue};
inline const Setting<AccentPreset> uiAccent{QStringLiteral("kelvas.ui.accent"), AccentPreset::cyan, rawValue,
                                            accentPresetFromRawValue};
inline const Setting<MenubarClickBehavior> uiMenubarClick{QStringLiteral("kelvas.ui.menubarClick"),
                                                          MenubarClickBehavior::popover, rawValue,
                                                          menubarClickBehaviorFromRawValue};
inline const Setting<bool> uiShowPerCore{QStringLiteral("kelvas.ui.showPerCore"), true};
inline const Setting<bool> uiShowFans{QStringLiteral("kelvas.ui.showFans"), true};
inline const Setting<bool> uiShowProcesses{QStringLiteral("kelvas.ui.showProcesses"), true};
inline const Setting<double> uiCpuGreenMax{QStringLiteral("kelvas.ui.cpuGreenMax"), 40};
inline const Setting<double> uiCpuOrangeMax{QStringLiteral("kelvas.ui.cpuOrangeMax"), 70};
inline const Setting<double> uiCpuRedMin{QStringLiteral("kelvas.ui.cpuRedMin"), 90};
inline const Setting<double> uiTempGreenMax{QStringLiteral("kelvas.ui.tempGreenMax"), 60};
inline const Setting<double> uiTempOrangeMax{QStringLiteral("kelvas.ui.tempOrangeMax"), 80};

// DisplayPreferencesStore: language, font and appearance. A font that is not
// in the catalogue reads as the default.
inline const Setting<FontSizePreset> fontSize{QStringLiteral("kelvas.fontSize"), FontSizePreset::medium, rawValue,
                                              fontSizePresetFromRawValue};
inline const Setting<QString> fontFamily{QStringLiteral("kelvas.fontFamily"), UIFontCatalog::defaultID};
inline const Setting<QStringList> fontFavorites{QStringLiteral("kelvas.fontFavorites"), {}};
inline const Setting<AppAppearanceMode> appearanceMode{
    QStringLiteral("kelvas.appearanceMode"), AppAppearanceMode::system, rawValue, appAppearanceModeFromRawValue};
inline const Setting<AppLanguage> language{QStringLiteral("kelvas.language"), AppLanguage::english, appLanguageRawValue,
                                           appLanguageFromRawValue};

// DeveloperModeStore: the developer switches.
inline const Setting<bool> developerModeEnabled{QStringLiteral("kelvas.developerModeEnabled"), false};
inline const Setting<bool> devVerboseLogging{QStringLiteral("kelvas.dev.verboseLogging"), false};
inline const Setting<bool> devShowRawSensors{QStringLiteral("kelvas.dev.showRawSensors"), false};
inline const Setting<bool> devForceHighSample{QStringLiteral("kelvas.dev.forceHighSample"), false};

// The application shell: one-time steps of the first launch, and the name the
// main window's frame is saved under (the platform prefixes it to make the key).
// Launch at login is stored once the desktop took it; the entry itself is the truth.
inline const Setting<bool> launchAtLogin{QStringLiteral("kelvas.launchAtLogin"), false};
inline const Setting<bool> firstLaunchTipsSeen{QStringLiteral("kelvas.firstLaunchTipsSeen"), false};
inline const Setting<bool> legacyUIStyleApplied{QStringLiteral("kelvas.uiStyle.useLegacyDefault.152"), false};
inline const QString mainWindowAutosaveName = QStringLiteral("kElvasMainWindow");

// The updater: the last check and the snooze of the update alert (seconds
// since 1970), the versions snoozed, the what's-new note of the running
// version ("version|note"), and the published SHA-256 of the update ZIP.
inline const Setting<double> updateLastCheckAt{QStringLiteral("kelvas.update.lastCheckAt"), 0};
inline const Setting<double> updateSnoozeUntil{QStringLiteral("kelvas.update.snoozeUntil"), 0};
inline const Setting<QStringList> updateSnoozeVersions{QStringLiteral("kelvas.update.snoozeVersions"), {}};
inline const Setting<QString> updateLastSeenVersion{QStringLiteral("kelvas.update.lastSeenVersion"), {}};
inline const Setting<QString> updateWhatsNewCache{QStringLiteral("kelvas.update.whatsNewCache"), {}};
inline const Setting<QString> updateRemoteZipSha{QStringLiteral("kelvas.update.remoteZipSha"), {}};

// Sampling: the idle profile and the weather cache, one entry per network
// under its key in hex.
inline const Setting<IdleProfile> idleProfile{QStringLiteral("kelvas.idleProfile"), IdleProfile::aggressive,
                                              idle_profile::rawValue, idle_profile::fromRawValue};
inline const SettingFamily<QJsonObject> weatherCache{QStringLiteral("kelvas.weather."), {}};

// Whisper mode of the status item.
inline const Setting<bool> whisperMode{QStringLiteral("kelvas.whisperMode"), false};
inline const Setting<WhisperSensitivity> whisperSensitivity{
    QStringLiteral("kelvas.whisperSensitivity"), WhisperSensitivity::normal, rawValue, whisperSensitivityFromRawValue};

// The Lab stores. The energy budget's day is the local date, "yyyy-MM-dd".
inline const Setting<bool> compileFarmMode{QStringLiteral("kelvas.compileFarmMode"), true};
inline const Setting<bool> meetingCloak{QStringLiteral("kelvas.meetingCloak"), false};
inline const Setting<QByteArray> buildLedger{QStringLiteral("kelvas.buildLedger"), {}};
inline const Setting<QDateTime> powerReceiptSessionStart{QStringLiteral("kelvas.powerReceiptSessionStart"), {}};
inline const Setting<bool> politePeer{QStringLiteral("kelvas.politePeer"), true};
inline const Setting<double> socBudgetWh{QStringLiteral("kelvas.socBudgetWh"), 0};
inline const Setting<QString> socBudgetDay{QStringLiteral("kelvas.socBudgetDay"), {}};
inline const Setting<double> socBudgetUsedWh{QStringLiteral("kelvas.socBudgetUsedWh"), 0};
inline const Setting<double> socBudgetHeatMin{QStringLiteral("kelvas.socBudgetHeatMin"), 0};
inline const Setting<bool> throttleCosplay{QStringLiteral("kelvas.exp.throttleCosplay"), false};
// How far ahead the thermal forecast looks, in minutes.
inline const Setting<double> forecastHorizonMin{QStringLiteral("kelvas.exp.forecastHorizonMin"), 30};
// The overnight watch's figures per local day: the name is the day ("yyyy-MM-dd"),
// "." and the field ("maxTemp", "maxCPU", "minsWarn"; "samples" is a count).
inline const SettingFamily<double> overnightFigure{QStringLiteral("kelvas.overnight."), 0};
inline const SettingFamily<qint64> overnightSamples{QStringLiteral("kelvas.overnight."), 0};

// The battery monitor and the low-battery automation. The monitor stores the
// section's switch as expanded at creation; the notices' times are seconds
// since 1970.
inline const Setting<bool> batterySectionExpanded = sectionExpanded(QStringLiteral("battery"));
inline const Setting<QByteArray> batteryLastParityReport{QStringLiteral("kelvas.battery.lastParityReport"), {}};
inline const Setting<bool> batteryLowAutomation{QStringLiteral("kelvas.battery.lowAutomation"), true};
inline const Setting<bool> batteryLowNotify{QStringLiteral("kelvas.battery.lowNotify"), true};
inline const Setting<bool> batteryLowDim{QStringLiteral("kelvas.battery.lowDim"), true};
inline const Setting<bool> batteryLowMuteStress{QStringLiteral("kelvas.battery.lowMuteStress"), true};
inline const Setting<double> batteryLastNotify10{QStringLiteral("kelvas.battery.lastNotify10"), 0};
inline const Setting<double> batteryLastNotify20{QStringLiteral("kelvas.battery.lastNotify20"), 0};

// The System Advisor's thresholds, as JSON.
inline const Setting<QByteArray> advisorThresholds{QStringLiteral("kelvas.advisor.thresholds"), {}};
// The System Advisor's transcript: a plain JSON array of chat messages.
inline const Setting<QByteArray> advisorHistory{QStringLiteral("kelvas.advisor.history"), {}};

// The AI chat: the selected provider (its raw value) and the chosen Groq and
// OpenRouter models; their defaults are the chat's model catalogue, above
// this layer. A provider's history once lived under the history prefix and
// its raw value; it is read from there once and moved into its file.
inline const Setting<QString> aiProvider{QStringLiteral("kelvas.ai.provider"), {}};
inline const Setting<QString> aiGroqModel{QStringLiteral("kelvas.ai.groqModel"), {}};
inline const Setting<QString> aiOpenRouterModel{QStringLiteral("kelvas.ai.openRouterModel"), {}};
inline const QString aiHistoryPrefix = QStringLiteral("kelvas.ai.history.");

}  // namespace SettingsKeys

}  // namespace vantle
