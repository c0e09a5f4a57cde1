#pragma once

#include "lab/detective_report.h"
#include "platform/thermal_state.h"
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
        double totalUsage = 0;   // percent
        double temperature = 0;  // °C
        platform::ThermalState thermalState = platform::ThermalState::Nominal;
        bool lowPowerMode = false;
        bool batteryPresent = false;
        int levelPercent = 0;
        bool charging = false;
        bool onAC = false;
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
