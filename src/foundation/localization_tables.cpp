/*
 * Turns UTF-8 entry lists into one hash per language and answers look-ups from them. Access goes
 * through tables(), which builds all four at once, whichever language is asked for. counted() only
 * picks the key and fills in the number, leaving the fallback to lookup().
 */
#include "foundation/localization_tables.h"

#include "platform/paths.h"

namespace vantle {

namespace {

constexpr std::size_t indexOf(AppLanguage language) { return static_cast<std::size_t>(language); }

}  // namespace

const LocalizationTables::Tables& LocalizationTables::tables() {
    // The order here must match the values of AppLanguage, because indexOf uses them as array
    // positions.
    static const Tables built{build(englishEntries()), build(chineseEntries()), build(spanishEntries()),
                              build(germanEntries())};
    return built;
}

QHash<QString, QString> LocalizationTables::build(std::span<const Entry> entries) {
    // The texts that name the logs folder carry "{logs}" where the folder goes;
    // it depends on the environment, so it is filled in here, once.
    static const QString logsToken = QStringLiteral("{logs}");
    static const QString logsFolder = platform::Paths::forDisplay(platform::Paths::logsFolder());
    QHash<QString, QString> table;
    table.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries) {
        QString text = QString::fromUtf8(entry.text);
        text.replace(logsToken, logsFolder);
        // A key listed twice keeps its last text.
        table.insert(QString::fromUtf8(entry.key), text);
    }
    return table;
}

const QHash<QString, QString>& LocalizationTables::table(AppLanguage language) { return tables()[indexOf(language)]; }

QString LocalizationTables::lookup(AppLanguage language, const QString& key) {
    const Tables& all = tables();
    const QHash<QString, QString>& chosen = all[indexOf(language)];
    if (const auto found = chosen.constFind(key); found != chosen.cend()) return *found;
    if (language != AppLanguage::english) {
        const QHash<QString, QString>& english = all[indexOf(AppLanguage::english)];
        if (const auto found = english.constFind(key); found != english.cend()) return *found;
    }
    return key;
}

QString LocalizationTables::counted(AppLanguage language, const QString& key, qint64 count) {
    // A count of 1 turns "x" into "x.one", while 0 and 5 keep "x". The plain key is not retried
    // when "x.one" is missing, so a counting text needs both entries.
    return lookup(language, count == 1 ? key + QStringLiteral(".one") : key)
        .replace(QStringLiteral("%d"), QString::number(count));
}

}  // namespace vantle
