/*
 * Turns the cleaner's values into display lines: sizes, last-opened dates, the empty-list notice
 * and progress. The current time is passed in by the caller, and nothing is kept here between
 * calls.
 */
#include "cleaner_ui/cleaner_texts.h"

#include "foundation/locale_text.h"
#include "foundation/relative_date_text.h"

#include <QLocale>

#include <cmath>

namespace vantle {

QString CleanerTexts::sizeText(qint64 n) {
    constexpr double kK = 1024.0;
    // The unit is picked from the exact count before rounding, so a value just under a limit keeps
    // the smaller unit: 1048575 bytes gives "1024 K", not "1.0 M".
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    if (n < 1024LL * 1024) return QString::asprintf("%.0f K", double(n) / kK);
    if (n < 1024LL * 1024 * 1024) return QString::asprintf("%.1f M", double(n) / (kK * kK));
    return QString::asprintf("%.1f G", double(n) / (kK * kK * kK));
}

QString CleanerTexts::relativeText(const QDateTime& date, const QDateTime& now) {
    return RelativeDateText::shortText(date, now);
}

QString CleanerTexts::lastOpenedText(const InstalledApp& app, bool isEnrichingLastUsed, const QDateTime& now) {
    // A missing date is reported as unknown only once the lookup is over; until then it may still
    // arrive.
    if (!app.lastUsed) {
        return isEnrichingLastUsed ? QStringLiteral("Last opened (desktop): checking…")
                                   : QStringLiteral("Last opened (desktop): unknown");
    }
    // The calendar day is the local one: 23:30 UTC on 4 March is shown as 5 March at UTC+1.
    const QDateTime local = app.lastUsed->toLocalTime();
    return QStringLiteral("Last opened (desktop) ") + relativeText(*app.lastUsed, now) + QStringLiteral(" · ") +
           LocaleText::inLine(QLocale().toString(local.date(), QStringLiteral("d MMM yyyy")));
}

QString CleanerTexts::emptyListText(const QString& search) {
    if (search.isEmpty()) return QStringLiteral("No apps found");
    return QStringLiteral("No matches for \"") + search + u'"';
}

QString CleanerTexts::progressText(int measured, int total, bool isEnrichingLastUsed) {
    // The date lookup takes the line first, whatever the size counts are.
    if (isEnrichingLastUsed) return QStringLiteral("Finding last-use dates…");
    if (total <= 0 || measured >= total) return {};
    return QStringLiteral("Measuring sizes: ") + QString::number(measured) + QStringLiteral(" of ") +
           QString::number(total);
}

}  // namespace vantle
