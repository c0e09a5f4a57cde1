/*
 * Answers lookups about tabs from two constant tables: kTabs pairs each tab with its raw value,
 * and kInfo holds its localization key and symbol. The popover's and the window's lists grow from
 * one shared base, so a tab added there appears in both.
 */
#include "shell/app_tab.h"

#include "foundation/raw_value_cases.h"
#include "settings/display_preferences_store.h"

namespace vantle {
namespace {

using T = AppTab;

constexpr RawValueCases<T, 6> kTabs{{{T::monitor, "Monitor"},
                                     {T::advisor, "Advisor"},
                                     {T::chat, "Chat"},
                                     {T::cleaner, "Cleaner"},
                                     {T::lab, "Lab"},
                                     {T::settings, "Settings"}}};

struct TabInfo {
    const char* key;
    const char* symbol;
};

constexpr TabInfo kInfo[] = {
    {"tab.monitor", "gauge.with.dots.needle.67percent"},
    {"tab.advisor", "waveform.path.ecg"},
    {"tab.chat", "bubble.left.and.bubble.right"},
    {"tab.cleaner", "trash"},
    {"tab.lab", "flask"},
    {"tab.settings", "gearshape"},
};

// The enum's number is the row: cleaner is 3 and reads the "tab.cleaner" row. The rows must
// therefore keep the order of the AppTab declaration.
const TabInfo& info(T tab) { return kInfo[static_cast<int>(tab)]; }

QList<T> commonTabs(bool prerelease) {
    QList<T> tabs{T::monitor, T::advisor, T::chat, T::cleaner};
    if (prerelease) tabs.append(T::lab);
    return tabs;
}

}  // namespace

QString rawValue(AppTab tab) { return rawValueOf(kTabs, tab); }

std::optional<AppTab> appTabFromRawValue(const QString& raw) { return caseForRawValue(kTabs, raw); }

QList<AppTab> allAppTabs() { return allCasesOf(kTabs); }

QString localizationKey(AppTab tab) { return QString::fromLatin1(info(tab).key); }

QString localizedTitle(AppTab tab) { return DisplayPreferencesStore::localized(localizationKey(tab)); }

QString symbolName(AppTab tab) { return QString::fromLatin1(info(tab).symbol); }

QList<AppTab> appTabPopoverTabs(bool prerelease) { return commonTabs(prerelease); }

// commonTabs() returns a new list each time, so adding Settings here does not reach the popover's.
QList<AppTab> appTabWindowTabs(bool prerelease) { return commonTabs(prerelease) << T::settings; }

}  // namespace vantle
