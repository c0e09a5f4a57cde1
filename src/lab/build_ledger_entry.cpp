/*
 * Converts one ledger entry to and from a JSON object and works out its length. Reading is all or
 * nothing: a missing or mistyped member rejects the entry instead of being filled with a default.
 */
#include "lab/build_ledger_entry.h"

#include "foundation/json_reading.h"

#include <QJsonArray>

#include <cmath>

namespace vantle {

double BuildLedgerEntry::durationMinutes() const {
    // Seconds to minutes: a start of 1000 and an end of 1090 give 1.5.
    const double minutes = (end - start) / 60;
    return minutes >= 0 ? minutes : 0;  // also 0 when not a number
}

QJsonObject BuildLedgerEntry::toJson() const {
    // fromJson() looks up these same keys, and entries already stored carry them, so a renamed key
    // makes old entries unreadable.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("peakTemp"), peakTemp},
                       {QStringLiteral("tools"), QJsonArray::fromStringList(tools)}};
}

std::optional<BuildLedgerEntry> BuildLedgerEntry::fromJson(const QJsonValue& value) {
    // A value that is no object gives an empty one here, so the lookups simply find nothing until
    // the check below rejects it.
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const std::optional<double> start = json_reading::finiteNumber(object.value(QStringLiteral("start")));
    const std::optional<double> end = json_reading::finiteNumber(object.value(QStringLiteral("end")));
    const std::optional<double> peak = json_reading::finiteNumber(object.value(QStringLiteral("peakTemp")));
    const QJsonValue tools = object.value(QStringLiteral("tools"));
    if (!value.isObject() || !id.isString() || !start || !end || !peak || !tools.isArray()) return std::nullopt;
    BuildLedgerEntry entry{id.toString(), *start, *end, *peak, {}};
    for (const QJsonValue& tool : tools.toArray()) {
        // One tool that is not text rejects the whole entry; an empty list of tools is accepted.
        if (!tool.isString()) return std::nullopt;
        entry.tools.append(tool.toString());
    }
    return entry;
}

}  // namespace vantle
