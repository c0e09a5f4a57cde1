#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The pages of the Settings tab, in the order of their chips. The raw value is
// the page's identity in "kelvas.openMainWindow" requests.
enum class SettingsSection { appearance, menubar, monitor, alerts, general, developer };

QString rawValue(SettingsSection section);
// Exact match, letter case included; anything else is no page.
std::optional<SettingsSection> settingsSectionFromRawValue(const QString& raw);
QString titleKey(SettingsSection section);
// The title in the current interface language.
QString localizedTitle(SettingsSection section);
QString symbolName(SettingsSection section);
// The first five, and the Developer page last while Developer Mode is on.
QList<SettingsSection> visibleSettingsSections(bool developerMode);

}  // namespace vantle
