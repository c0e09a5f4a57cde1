#pragma once

#include "sampling/thermal_weather_kind.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vantle {

// Why the machine is warm: a verdict, the evidence and one piece of advice.
struct DetectiveReport {
    QUuid id = QUuid::createUuid();
    QString headline;
    QStringList bullets;
    QString suggestion;
    ThermalWeatherKind weather = ThermalWeatherKind::clear;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::DetectiveReport)
