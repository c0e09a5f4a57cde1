// The names the settings are stored under. A changed name silently drops what
// users set, and two keys with one name would overwrite each other.
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"

#include <QSet>

#include <gtest/gtest.h>

#include <iterator>

namespace vantle {
namespace {

// One row of the table: the key as the code defines it, and the text it must equal. The key is a
// reference, so a row refers to an existing string instead of copying it. Where an initializer
// yields a temporary string, such as a prefix returned by value, brace initialization of the array
// keeps that temporary alive as long as the array itself.
struct StoredName {
    const QString& key;
    // Written out as a literal in each row. Deriving it from the key would make the comparison
    // pass whatever the key says.
    const char* stored;
};

// Makes two separate checks over one table. Each key must have exactly the text in its row, and no
// two rows may have the same text. A key that is not listed gets neither check, so a new setting
// needs a row here. Changing a literal to match a renamed key makes the test pass but leaves
// values stored under the old name unread, unless something carries them over.
TEST(SettingsKeys, KeepTheNamesEarlierVersionsStoredUnderAndNeverShareOne) {
    // The texts follow no single pattern, so they cannot be worked out from the C++ names. The
    // layout is under "kelvas.menuBarLayout" but the last preset under
    // "kelvas.menubar.lastPreset", with a small b; sectionExpandedLegacyExtras ends in "extras";
    // and the window name is spelled "kElvasMainWindow". The prefix rows end in a dot because the
    // member's name is appended directly, as in "kelvas.panelVisible." plus "gpu".
    const StoredName names[] = {
        // The shared keys, under the names views bind them by.
        {MonitorPreferences::soloMode, "kelvas.soloMode"},
        {MonitorPreferences::showWeather, "kelvas.showWeather"},
        {MonitorPreferences::showStressUI, "kelvas.showStressUI"},
        {MonitorPreferences::showBenchmarkUI, "kelvas.showBenchmarkUI"},
        {MonitorPreferences::showNetworkUI, "kelvas.showNetworkUI"},
        {MonitorPreferences::menuBarMode, "kelvas.menuBarMode"},
        {MonitorPreferences::menuBarLayout, "kelvas.menuBarLayout"},
        {MonitorPreferences::menuBarSlots, "kelvas.menuBarSlots"},
        {MonitorPreferences::uiStyle, "kelvas.uiStyle"},
        {MonitorPreferences::launchAtLogin, "kelvas.launchAtLogin"},
        {MonitorPreferences::firstLaunchTipsSeen, "kelvas.firstLaunchTipsSeen"},
        {MonitorPreferences::idleProfile, "kelvas.idleProfile"},
        {MonitorPreferences::fontSize, "kelvas.fontSize"},
        {MonitorPreferences::fontFamily, "kelvas.fontFamily"},
        {MonitorPreferences::fontFavorites, "kelvas.fontFavorites"},
        {MonitorPreferences::appearanceMode, "kelvas.appearanceMode"},
        {MonitorPreferences::language, "kelvas.language"},
        {MonitorPreferences::whisperMode, "kelvas.whisperMode"},
        {MonitorPreferences::whisperSensitivity, "kelvas.whisperSensitivity"},
        {MonitorPreferences::compileFarmMode, "kelvas.compileFarmMode"},
        {MonitorPreferences::meetingCloak, "kelvas.meetingCloak"},
        {MonitorPreferences::buildLedger, "kelvas.buildLedger"},
        {MonitorPreferences::powerReceiptSessionStart, "kelvas.powerReceiptSessionStart"},
        {MonitorPreferences::politePeer, "kelvas.politePeer"},
        {MonitorPreferences::socBudgetWh, "kelvas.socBudgetWh"},
        {MonitorPreferences::socBudgetDay, "kelvas.socBudgetDay"},
        {MonitorPreferences::socBudgetUsedWh, "kelvas.socBudgetUsedWh"},
        {MonitorPreferences::socBudgetHeatMin, "kelvas.socBudgetHeatMin"},
        {MonitorPreferences::throttleCosplay, "kelvas.exp.throttleCosplay"},
        {MonitorPreferences::forecastHorizonMin, "kelvas.exp.forecastHorizonMin"},
        // The keys of one owner each.
        {SettingsKeys::menuBarLastPreset, "kelvas.menubar.lastPreset"},
        {SettingsKeys::menuBarPreviousSlots, "kelvas.menubar.previousSlots"},
        {SettingsKeys::menuBarPreviousLayout, "kelvas.menubar.previousLayout"},
        {SettingsKeys::uiDensity, "kelvas.ui.density"},
        {SettingsKeys::uiAccent, "kelvas.ui.accent"},
        {SettingsKeys::uiMenubarClick, "kelvas.ui.menubarClick"},
        {SettingsKeys::uiShowPerCore, "kelvas.ui.showPerCore"},
        {SettingsKeys::uiShowFans, "kelvas.ui.showFans"},
        {SettingsKeys::uiShowProcesses, "kelvas.ui.showProcesses"},
        {SettingsKeys::uiCpuGreenMax, "kelvas.ui.cpuGreenMax"},
        {SettingsKeys::uiCpuOrangeMax, "kelvas.ui.cpuOrangeMax"},
        {SettingsKeys::uiCpuRedMin, "kelvas.ui.cpuRedMin"},
        {SettingsKeys::uiTempGreenMax, "kelvas.ui.tempGreenMax"},
        {SettingsKeys::uiTempOrangeMax, "kelvas.ui.tempOrangeMax"},
        {SettingsKeys::developerModeEnabled, "kelvas.developerModeEnabled"},
        {SettingsKeys::devVerboseLogging, "kelvas.dev.verboseLogging"},
        {SettingsKeys::devShowRawSensors, "kelvas.dev.showRawSensors"},
        {SettingsKeys::devForceHighSample, "kelvas.dev.forceHighSample"},
        {SettingsKeys::legacyUIStyleApplied, "kelvas.uiStyle.useLegacyDefault.152"},
        {SettingsKeys::batterySectionExpanded, "kelvas.sectionExpanded.battery"},
        {SettingsKeys::sectionExpandedCPU, "kelvas.sectionExpanded.cpu"},
        {SettingsKeys::sectionExpandedGPU, "kelvas.sectionExpanded.gpu"},
        {SettingsKeys::sectionExpandedMemory, "kelvas.sectionExpanded.memory"},
        {SettingsKeys::sectionExpandedDisk, "kelvas.sectionExpanded.disk"},
        {SettingsKeys::sectionExpandedNetwork, "kelvas.sectionExpanded.network"},
        {SettingsKeys::sectionExpandedSensors, "kelvas.sectionExpanded.sensors"},
        {SettingsKeys::sectionExpandedSettings, "kelvas.sectionExpanded.settings"},
        {SettingsKeys::sectionExpandedLegacyExtras, "kelvas.sectionExpanded.extras"},
        {SettingsKeys::panelOrder, "kelvas.panelOrder"},
        {SettingsKeys::batteryLastParityReport, "kelvas.battery.lastParityReport"},
        {SettingsKeys::batteryLowAutomation, "kelvas.battery.lowAutomation"},
        {SettingsKeys::batteryLowNotify, "kelvas.battery.lowNotify"},
        {SettingsKeys::batteryLowDim, "kelvas.battery.lowDim"},
        {SettingsKeys::batteryLowMuteStress, "kelvas.battery.lowMuteStress"},
        {SettingsKeys::batteryLastNotify10, "kelvas.battery.lastNotify10"},
        {SettingsKeys::batteryLastNotify20, "kelvas.battery.lastNotify20"},
        {SettingsKeys::advisorThresholds, "kelvas.advisor.thresholds"},
        {SettingsKeys::aiProvider, "kelvas.ai.provider"},
        {SettingsKeys::aiGroqModel, "kelvas.ai.groqModel"},
        {SettingsKeys::aiOpenRouterModel, "kelvas.ai.openRouterModel"},
        // Parts of keys made per network, per chat provider and per window.
        {SettingsKeys::weatherCache.prefix(), "kelvas.weather."},
        {SettingsKeys::sectionExpanded.prefix(), "kelvas.sectionExpanded."},
        {SettingsKeys::panelVisible.prefix(), "kelvas.panelVisible."},
        {SettingsKeys::overnightFigure.prefix(), "kelvas.overnight."},  // the day's count too
        {SettingsKeys::aiHistoryPrefix, "kelvas.ai.history."},
        {SettingsKeys::mainWindowAutosaveName, "kElvasMainWindow"},
    };
    // Holds the actual keys, not the expected literals, so the count below reflects what the code
    // would really store under. Whole strings are compared: the prefix "kelvas.sectionExpanded."
    // counts as different from "kelvas.sectionExpanded.cpu", which begins with it.
    QSet<QString> distinct;
    for (const StoredName& name : names) {
        // A failed EXPECT does not end the test, so one run reports every wrong name. The
        // conversion to std::string makes this a comparison of contents and lets a failure print
        // both texts.
        EXPECT_EQ(name.key.toStdString(), name.stored);
        distinct.insert(name.key);
    }
    // A set keeps one copy of equal strings, so two rows with the same key make it one smaller
    // than the table. For the same reason a setting reachable under two C++ names may have only
    // one row. The cast turns the unsigned array size into the signed type that QSet::size()
    // returns, so that the comparison does not mix signedness.
    EXPECT_EQ(distinct.size(), qsizetype(std::size(names)));
}

}  // namespace
}  // namespace vantle
