/*
 * Tries two strict patterns in turn and converts a match to UTC. Text that fits neither, or that
 * fits but holds an impossible date such as month 13, gives nothing.
 */
#include "cleaner/metadata_date.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace vantle {

std::optional<QDateTime> MetadataDate::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"(null)") return std::nullopt;
    // The three fixed forms: date, " " or "T", time, then a ±hhmm offset.
    static const QRegularExpression fixed(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})(?: (\d{2}:\d{2}:\d{2}) ?|T(\d{2}:\d{2}:\d{2}))([+-])(\d{2})(\d{2})$)"));
    if (const auto m = fixed.match(trimmed); m.hasMatch()) {
        const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
        // Only one of the two time groups takes part in a match and the other is empty, so joining
        // them gives the time.
        const QTime time = QTime::fromString(m.captured(2) + m.captured(3), Qt::ISODate);
        const int sign = m.captured(4) == u"-" ? -1 : 1;
        // For "-0530" this is -1 * (5 * 3600 + 30 * 60) = -19800 seconds.
        const int offset = sign * (m.captured(5).toInt() * 3600 + m.captured(6).toInt() * 60);
        if (!date.isValid() || !time.isValid() || std::abs(offset) > 18 * 3600) return std::nullopt;
        return QDateTime(date, time, QTimeZone(offset)).toUTC();
    }
    // The internet form: "T", an optional fraction, then "Z" or ±hh:mm.
    static const QRegularExpression internet(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!internet.match(trimmed).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toUTC();
}

}  // namespace vantle
