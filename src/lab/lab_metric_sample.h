#pragma once

#include <QDateTime>
#include <QMetaType>

namespace vantle {

// One second of the time scrub: load, temperature and package power.
struct LabMetricSample {
    qint64 id = 0;  // 0 for the first sample after launch, then one up per sample
    QDateTime t;
    double cpu = 0;    // percent
    double temp = 0;   // °C
    double watts = 0;  // W

    friend bool operator==(const LabMetricSample&, const LabMetricSample&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::LabMetricSample)
