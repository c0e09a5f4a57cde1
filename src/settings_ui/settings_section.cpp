/*
 * Maps each settings page to its raw name, title key and symbol name through two fixed tables. The
 * raw name is also the tail of the title's translation key, so changing it affects both the
 * requests that name a page and the lookup of its title.
 */
#include "settings_ui/settings_section.h"

#include "foundation/raw_value_cases.h"
#include "settings/display_preferences_store.h"

namespace vantle {
namespace {

constexpr RawValueCases<SettingsSection, 6> kCases{{
    {SettingsSection::appearance, "appearance"},
    {SettingsSection::menubar, "menubar"},
    {SettingsSection::monitor, "monitor"},
    {SettingsSection::alerts, "alerts"},
    {SettingsSection::general, "general"},
    {SettingsSection::developer, "developer"},
}};

// A page added to the enum needs an entry here and in the table above, and both sizes raised from
// six.
constexpr RawValueCases<SettingsSection, 6> kSymbols{{
    {SettingsSection::appearance, "paintbrush"},
    {SettingsSection::menubar, "menubar.rectangle"},
    {SettingsSection::monitor, "gauge"},
    {SettingsSection::alerts, "bell.badge"},
    {SettingsSection::general, "gearshape"},
    {SettingsSection::developer, "hammer"},
}};

}  // namespace

QString rawValue(SettingsSection section) { return rawValueOf(kCases, section); }

std::optional<SettingsSection> settingsSectionFromRawValue(const QString& raw) { return caseForRawValue(kCases, raw); }

// The menubar page, for example, gets "settings.menubar".
QString titleKey(SettingsSection section) { return QStringLiteral("settings.") + rawValue(section); }

QString localizedTitle(SettingsSection section) { return DisplayPreferencesStore::localized(titleKey(section)); }

QString symbolName(SettingsSection section) { return rawValueOf(kSymbols, section); }

QList<SettingsSection> visibleSettingsSections(bool developerMode) {
    QList<SettingsSection> sections = allCasesOf(kCases);
    if (!developerMode) sections.removeAll(SettingsSection::developer);
    return sections;
}

}  // namespace vantle
