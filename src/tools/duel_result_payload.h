#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantle {

// One side's result of a duel race, as it goes over the wire: a compact JSON
// object ended by one line feed.
struct DuelResultPayload {
    // A full load scores 1000 and a peak of 0 °C (no sensor) 100 more; no CPU
    // runs hotter than 150 °C.
    static constexpr double kMaxScore = 1100;
    static constexpr double kMaxPeakTemp = 150;

    QString type = QStringLiteral("result");
    QString code;
    QString hostName;
    double score = 0;
    double peakTemp = 0;
    double avgCPU = 0;
    double duration = 0;

    // The message line, or none when a value cannot be written (not finite).
    std::optional<QByteArray> encodedLine() const;
    // A result from a peer's object: all seven keys with their JSON types,
    // "type" exactly "result", every number finite, the score, peak and mean
    // load within what a race can give. The texts are names the peer picked,
    // in the form of every outside name (`VisibleText::name`).
    static std::optional<DuelResultPayload> decode(const QJsonObject& object);

    bool operator==(const DuelResultPayload&) const = default;
};

}  // namespace vantle
