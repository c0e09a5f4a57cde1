/*
 * Turns the signed distance between two moments, in whole seconds, into an amount of the largest
 * unit that fits, and lets its sign choose between "ago" and "in".
 */
#include "foundation/relative_date_text.h"

#include <cstdlib>

namespace vantle {

QString RelativeDateText::shortText(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = date.secsTo(now);
    const qint64 span = std::llabs(seconds);
    struct Unit {
        qint64 seconds;
        const char* one;
        const char* many;
    };
    // Longest first, because the loop takes the first unit that fits into the span; a month is a
    // flat 30 days and a year 365.
    static constexpr Unit kUnits[] = {{365 * 86400LL, "yr.", "yr."},
                                      {30 * 86400LL, "mo.", "mo."},
                                      {7 * 86400LL, "wk.", "wk."},
                                      {86400, "day", "days"},
                                      {3600, "hr.", "hr."},
                                      {60, "min.", "min."},
                                      {1, "sec.", "sec."}};
    // QDateTime::secsTo() also gives 0 when either date is invalid, so such a date reads "now"
    // too.
    if (span == 0) return QStringLiteral("now");
    for (const Unit& unit : kUnits) {
        if (span < unit.seconds) continue;
        // The remainder is dropped: 90 s gives "1 min.", 13 days give "1 wk.".
        const qint64 count = span / unit.seconds;
        const QString amount = QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? unit.one : unit.many);
        return seconds > 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}

}  // namespace vantle
