#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// One finished build as the compile-farm detector saw it.
struct BuildLedgerEntry {
    QString id;           // a UUID, canonical upper-case text
    double start = 0;     // seconds since 1970 (UTC)
    double end = 0;       // seconds since 1970 (UTC)
    double peakTemp = 0;  // °C
    QStringList tools;    // unique, sorted

    // 0 when the end lies before the start.
    double durationMinutes() const;

    QJsonObject toJson() const;
    // All five members with their JSON types, the numbers finite; else none.
    static std::optional<BuildLedgerEntry> fromJson(const QJsonValue& value);

    friend bool operator==(const BuildLedgerEntry&, const BuildLedgerEntry&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::BuildLedgerEntry)
