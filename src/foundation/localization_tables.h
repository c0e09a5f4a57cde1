#pragma once

#include "foundation/app_language.h"

#include <QHash>
#include <QString>

#include <array>
#include <span>

namespace vantle {

// The built-in interface texts of the four languages, keyed by dotted key.
// Built once on first use (also under concurrent first calls) and read-only
// afterwards, so any thread may look up.
class LocalizationTables {
public:
    // The language's text for the key, else the English text, else the key
    // itself, unchanged. At most two hash look-ups; placeholders stay as they are.
    static QString lookup(AppLanguage language, const QString& key);
    // A text that counts (its "%d" the count): for 1 the key's ".one" form,
    // the singular of English, Spanish and German (Chinese has one form).
    static QString counted(AppLanguage language, const QString& key, qint64 count);
    static const QHash<QString, QString>& table(AppLanguage language);

private:
    struct Entry {
        const char* key;
        const char* text;
    };
    using Tables = std::array<QHash<QString, QString>, 4>;

    static const Tables& tables();
    static QHash<QString, QString> build(std::span<const Entry> entries);
    // The constant lists, one file each.
    static std::span<const Entry> englishEntries();
    static std::span<const Entry> chineseEntries();
    static std::span<const Entry> spanishEntries();
    static std::span<const Entry> germanEntries();
};

}  // namespace vantle
