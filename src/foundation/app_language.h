#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The interface languages, in the order the language picker lists them. The
// raw value is what the settings store.
enum class AppLanguage { english, chinese, spanish, german };

QString appLanguageRawValue(AppLanguage language);
// No language for any other text, letter case included.
std::optional<AppLanguage> appLanguageFromRawValue(const QString& rawValue);
// The language's name in itself, as the picker shows it.
QString appLanguageNativeName(AppLanguage language);
QList<AppLanguage> allAppLanguages();

}  // namespace vantle
