/*
 * Maps each interface language to its stored code and its native name, and a code back to its
 * language. The way back runs the forward mapping over the list of languages, so there is no
 * second table to keep in step.
 */
#include "foundation/app_language.h"

namespace vantle {

QString appLanguageRawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::english: return QStringLiteral("en");
    case AppLanguage::chinese: return QStringLiteral("zh");
    case AppLanguage::spanish: return QStringLiteral("es");
    case AppLanguage::german: return QStringLiteral("de");
    }
    // Reached only by a value outside the enumerators; English is the fallback.
    return QStringLiteral("en");
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& rawValue) {
    for (AppLanguage language : allAppLanguages()) {
        if (appLanguageRawValue(language) == rawValue) return language;
    }
    return std::nullopt;
}

QString appLanguageNativeName(AppLanguage language) {
    switch (language) {
    case AppLanguage::english: return QStringLiteral("English");
    case AppLanguage::chinese: return QStringLiteral("繁體中文");
    case AppLanguage::spanish: return QStringLiteral("Español");
    case AppLanguage::german: return QStringLiteral("Deutsch");
    }
    return QStringLiteral("English");
}

QList<AppLanguage> allAppLanguages() {
    // A language left out of this list could be stored, but its code would not be read back.
    return {AppLanguage::english, AppLanguage::chinese, AppLanguage::spanish, AppLanguage::german};
}

}  // namespace vantle
