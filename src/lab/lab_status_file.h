#pragma once

#include "battery/battery_snapshot.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/process_snapshot.h"
#include "sampling/thermal_weather_kind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace vantle {

// The Lab's status for other programs: "lab-status.json" in the program's
// data folder, one pretty-printed JSON object with sorted members, replaced
// atomically on each write. Main thread.
class LabStatusFile {
public:
    static inline const QString kFormat = QStringLiteral("kelvas-lab-status-v1");
    static inline const QString kFileName = QStringLiteral("lab-status.json");
    static constexpr int kMaxTopProcesses = 5;

    // Everything one write reads, at one moment.
    struct Inputs {
        QDateTime now;
        CPUSnapshot cpu;
        BatterySnapshot battery;  // its members only while present
        ThermalWeatherKind weather = ThermalWeatherKind::clear;
        bool whisperOn = false;
        bool building = false;
        bool coolingDown = false;
        double sessionWh = 0;
        double budgetGoalWh = 0;
        double budgetUsedWh = 0;
        double budgetHeatMinutes = 0;
        bool meetingCloakActive = false;
        bool politePeerActive = false;
        QString peerName;
        QList<ProcessSnapshot> topCPU;  // the process monitor's current list only
    };

    LabStatusFile() = delete;

    // $XDG_DATA_HOME/Vantle/lab-status.json.
    static QString path();
    // The stores' and monitors' values of this moment.
    static Inputs gather();
    // A number that is not finite is written as null.
    static QJsonObject document(const Inputs& inputs);
    static QString thermalStateText(platform::ThermalState state);
    // Gathers and writes; false when the file could not be written (the old one stays).
    static bool write();
    // Makes the folder when missing; none that others could write to.
    static bool writeTo(const QString& path, const QJsonObject& document);
};

}  // namespace vantle
