#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// The snapshot card's content and its JSON form ("kelvascard-v1").
struct KelvasCardPayload {
    static inline const QString kFormat = QStringLiteral("kelvascard-v1");
    static inline const QString kNotes = QStringLiteral("Local Vantle snapshot — share it as a file. No cloud.");

    QString format = kFormat;
    QString version;
    QString host;
    QString exportedAt;
    QString cpuName;
    double temperature = 0;
    double cpuPercent = 0;
    double packageWatts = 0;
    QString weather;
    QString thermalState;
    std::optional<int> batteryPercent;  // left out of the JSON when absent
    QStringList topProcesses;
    QString notes = kNotes;

    // Compact JSON. A reading that is no finite number is written as null.
    QByteArray toJson() const;
    // Every member but "batteryPercent" is required, each of its type; a
    // null reading reads as no number.
    static std::optional<KelvasCardPayload> fromJson(const QByteArray& json);

    friend bool operator==(const KelvasCardPayload&, const KelvasCardPayload&) = default;
};

}  // namespace vantle
