#pragma once

#include "battery/battery_snapshot.h"
#include "lab/detective_report.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/process_snapshot.h"

#include <QList>
#include <QStringList>

namespace vantle {

// Explains why the machine is warm from the readings of one moment. Keeps
// nothing. Main thread.
class ThermalDetective {
public:
    // What one investigation looks at.
    struct Evidence {
        ThermalWeatherKind weather = ThermalWeatherKind::clear;
        CPUSnapshot cpu;
        BatterySnapshot battery;
        bool building = false;
        QStringList matchedNames;        // the compile-farm detector's tools
        QList<ProcessSnapshot> busiest;  // busiest first; empty when the list is not current
    };

    ThermalDetective() = delete;

    // From the shared monitors and the compile-farm detector.
    static DetectiveReport investigate();
    static DetectiveReport investigate(const Evidence& evidence);
    static Evidence currentEvidence();
};

}  // namespace vantle
